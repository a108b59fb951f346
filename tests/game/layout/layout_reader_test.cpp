// The reader's point, size and number texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/toolkit/layout/ZQPListDocument.h"

namespace {

// Texts the point parser takes or refuses. Hexadecimal, "inf" and "nan" have their own rows
// because the C library's number parsing would accept them.
TEST(LayoutReader, PointTexts) {
    struct Case {
        std::string text;
        bool valid;
        eng::Point point;
    };
    const std::vector<Case> cases = {
        {"{512,384}", true, {512, 384}},
        {"{ 512 , 384 }", true, {512, 384}},
        {"(1.5,-2)", true, {1.5f, -2}},  // any single characters as braces
        {"{1e2,0}", true, {100, 0}},
        {"{512 384}", false, {}},
        {"{a,3}", false, {}},
        {"{3,a}", false, {}},
        {"{1,2,3}", false, {}},
        {"{,}", false, {}},
        {"{1,}", false, {}},
        {"{}", false, {}},
        {"", false, {}},
        {"{0x10,1}", false, {}},
        {"{inf,1}", false, {}},
        {"{nan,1}", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No valid row holds (-7, -7), so finding it afterwards proves that a refused text wrote
        // nothing, not even a first number that was good, as in "{3,a}".
        eng::Point p(-7, -7);
        EXPECT_EQ(ZQPListDocument::parsePointText(c.text, &p), c.valid);
        EXPECT_EQ(p, c.valid ? c.point : eng::Point(-7, -7)) << "untouched when refused";
    }
    eng::Size size;
    // Sizes use the same text form as points.
    EXPECT_TRUE(ZQPListDocument::parseSizeText("{100,50}", &size));
    EXPECT_EQ(size, eng::Size(100, 50));
}

}  // namespace
