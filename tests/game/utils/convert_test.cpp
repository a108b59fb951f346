// Conversions, texts, file names, geometry, the tap throttle, bezier path documents and pixel helpers.
#include <cmath>
#include <string>
#include <vector>

#include "UtilsFixture.h"
#include "engine/action/IntervalActions.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "src/toolkit/utils/ZQGraphics.h"

namespace hospital::test {
namespace {

using Strings = std::vector<std::string>;
constexpr float kPi = 3.14159265358979f;

class ConvertTest : public UtilsTest {};

TEST_F(ConvertTest, PrefixAndSuffixTests) {
    struct Case {
        const char *text, *part;
        bool starts, ends;
    };
    // "a.png.png" ends with ".png" although the first match is at index 1, so a search from the
    // front would get it wrong. "png" is shorter than the suffix and must simply fail. An empty
    // part matches at both ends, and a null text matches nothing.
    for (const Case& c : {Case{"btn/menu.png", "btn", true, false}, Case{"a.png.png", ".png", false, true},
                          Case{"a.png", ".png", false, true}, Case{"png", ".png", false, false},
                          Case{"abc", "", true, true}, Case{nullptr, "x", false, false}}) {
        EXPECT_EQ(ZQUtils::startWith(c.text, c.part), c.starts) << (c.text ? c.text : "null") << " " << c.part;
        EXPECT_EQ(ZQUtils::endWith(c.text, c.part), c.ends) << (c.text ? c.text : "null") << " " << c.part;
    }
    EXPECT_TRUE(ZQUtils::equals(std::string("a"), "a"));
    EXPECT_FALSE(ZQUtils::equals("a", "A"));
}

TEST_F(ConvertTest, ReplaceFirstAndAll) {
    std::string text = "a-b-c";
    // This overload changes the string in place, touches the first match and tells whether there
    // was one. The overload used at the end of this block returns the changed copy instead.
    EXPECT_TRUE(ZQUtils::replace(text, "-", "+"));
    EXPECT_EQ(text, "a+b-c");
    EXPECT_FALSE(ZQUtils::replace(text, "x", "y"));
    EXPECT_EQ(ZQUtils::replace("face_001.png", "001", "003"), "face_003.png");

    struct Case {
        const char *text, *from, *to, *result;
        int count;
    };
    // Inserted text is not searched again: "aaa" with a → aa makes three replacements and gives
    // six letters, where rescanning would never end. An empty search text counts 0 and leaves the
    // string alone.
    for (const Case& c : {Case{"a-b-c", "-", "", "abc", 2}, Case{"aaa", "a", "aa", "aaaaaa", 3},
                          Case{"xyx", "x", "xx", "xxyxx", 2}, Case{"abc", "", "z", "abc", 0},
                          Case{"abab", "ab", "b", "bb", 2}}) {
        std::string s = c.text;
        EXPECT_EQ(ZQUtils::replaceAll(s, c.from, c.to), c.count) << c.text;
        EXPECT_EQ(s, c.result) << c.text;
    }
}

TEST_F(ConvertTest, SplitAndParse) {
    struct Case {
        const char *text, *separators;
        Strings pieces;
    };
    // Each character of the separators splits on its own, so " |" cuts at a space and at a bar. A
    // leading separator yields one empty piece, while doubled and trailing ones yield none:
    // ",a,,b," gives "", "a", "b", and ",,," gives a single empty piece. Empty text gives no
    // pieces at all.
    for (const Case& c : {Case{",a,,b,", ",", {"", "a", "b"}}, Case{"a b|c", " |", {"a", "b", "c"}},
                          Case{"abc", ",", {"abc"}}, Case{"", ",", {}}, Case{",,,", ",", {""}}}) {
        Strings out;
        ZQUtils::split(c.text, c.separators, out);
        EXPECT_EQ(out, c.pieces) << c.text;
    }

    std::vector<int> ints;
    ZQUtils::parseIntString("12,3,40", ints);
    EXPECT_EQ(ints, (std::vector<int>{12, 3, 40}));
    // Cleared first, so the check below shows that empty text adds no number, not even a 0.
    ints.clear();
    ZQUtils::parseIntString("", ints);
    EXPECT_TRUE(ints.empty());

    float x = -1, y = -1;
    EXPECT_TRUE(ZQUtils::parsePositionCString("{12.5,-3}", &x, &y));
    EXPECT_FLOAT_EQ(x, 12.5f);
    EXPECT_FLOAT_EQ(y, -3);
    // Sentinel values: a failed parse must leave both outputs as they were, even though the first
    // number in "{12}" is readable.
    x = y = 7;
    EXPECT_FALSE(ZQUtils::parsePositionString("{12}", &x, &y));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 7);

    EXPECT_EQ(ZQUtils::parseColorString("252|128|119"), (eng::Color3B{252, 128, 119}));
    // A missing component turns the whole colour black instead of keeping the parts that were
    // read. Components out of range are clamped one by one, as the next case shows: 999 becomes
    // 255 and -4 becomes 0.
    EXPECT_EQ(ZQUtils::parseColorString("252|128"), (eng::Color3B{0, 0, 0}));
    EXPECT_EQ(ZQUtils::parseColorString("999|-4|7"), (eng::Color3B{255, 0, 7}));
}

TEST_F(ConvertTest, NumberedNames) {
    std::string num = "num";
    ZQUtils::stringAddInt(num, 7, 1);
    EXPECT_EQ(num, "num7");
    // The last number is a minimum width filled with zeros. It doesn't shorten longer numbers: 12
    // with width 1 stays "12" below.
    EXPECT_EQ(ZQUtils::stringAddInt("f", 7, 3), "f007");
    EXPECT_EQ(ZQUtils::createFileName("forParent/", 3, 3), "forParent/003.png");
    EXPECT_EQ(ZQUtils::createFileName("ani/", 12, 1, ".jpg"), "ani/12.jpg");
    EXPECT_EQ(ZQUtils::createFileNameSuffix("t/", 1, 2, 2), "t/01-02.png");
    // Three names counting up from 9. The width of 2 keeps them in order when sorted as text,
    // since "f09" comes before "f10".
    EXPECT_EQ(ZQUtils::createFileList("f", 3, 9, 2), (Strings{"f09.png", "f10.png", "f11.png"}));
    // One letter of prefix, 64 digits and the four characters of ".png".
    EXPECT_EQ(ZQUtils::createFileName("w", 1, 1000000).size(), 1 + 64 + 4u);  // absurd widths are capped
}

TEST_F(ConvertTest, FileSuffixes) {
    struct Case {
        const char *path, *suffix, *removed, *added;
    };
    // The suffix belongs right before the extension of the last path component, so "_opened" in a
    // folder name is ignored. A name without an extension comes back unchanged from both calls. In
    // "a.png_opened" the extension is ".png_opened", which leaves the stem "a": nothing to remove,
    // and the addition goes after the "a".
    for (const Case& c : {Case{"btn/menu_opened.png", "_opened", "btn/menu.png", "btn/menu_opened2.png"},
                          Case{"btn_opened/menu.png", "_opened", "btn_opened/menu.png", "btn_opened/menu_opened2.png"},
                          Case{"menu", "_opened", "menu", "menu"},
                          Case{"a.png_opened", "_opened", "a.png_opened", "a_opened2.png_opened"}}) {
        EXPECT_EQ(ZQUtils::removeFileSuffix(c.path, c.suffix), c.removed) << c.path;
        EXPECT_EQ(ZQUtils::addFileSuffix(c.path, c.suffix, 2), c.added) << c.path;
    }
    // With null in place of the number, the suffix is added alone.
    EXPECT_EQ(ZQUtils::addFileSuffix("b/x.png", "_d", nullptr), "b/x_d.png");
}

TEST_F(ConvertTest, VectorsOfTexts) {
    const char* texts[] = {"a", nullptr, "c"};
    Strings out = {"z"};
    // Appends behind what the vector already holds, and turns a null entry into an empty string so
    // that positions still match the array.
    ZQUtils::arrayToVector(texts, 3, out);
    EXPECT_EQ(out, (Strings{"z", "a", "", "c"}));
    std::vector<const char*> pointers;
    ZQUtils::vectorToArray(out, pointers);
    ASSERT_EQ(pointers.size(), 4u);
    // The pointers are borrowed from the strings in out, not copies, so they hold only while out
    // is left unchanged.
    EXPECT_EQ(pointers[1], out[1].c_str());
    Strings to = {"x"};
    // The last argument chooses the place: false puts the copied texts in front of the existing
    // ones, true behind them.
    ZQUtils::vectorCopy(Strings{"1", "2"}, to, false);
    EXPECT_EQ(to, (Strings{"1", "2", "x"}));
    // Source and target are the same vector here. Growing it while reading from it would
    // invalidate the iterators, and the result must be exactly one doubling.
    ZQUtils::vectorCopy(to, to, true);  // onto itself
    EXPECT_EQ(to, (Strings{"1", "2", "x", "1", "2", "x"}));
}

TEST_F(ConvertTest, Angles) {
    struct Case {
        eng::Point d;
        float normal;
    };
    // The angle runs from the second point to the first and is kept from 0 up to 2π, so (1,-1)
    // gives 7π/4 and not -π/4. Coinciding points have no direction; the agreed answer for them is
    // π.
    for (const Case& c : {Case{{-1, 1}, 3 * kPi / 4}, Case{{1, -1}, 7 * kPi / 4}, Case{{0, -1}, 3 * kPi / 2},
                          Case{{1, 1}, kPi / 4}, Case{{-1, -1}, 5 * kPi / 4}, Case{{0, 1}, kPi / 2},
                          Case{{-1, 0}, kPi}, Case{{1, 0}, 0}, Case{{0, 0}, kPi}}) {
        const eng::Point b(5, 5);
        EXPECT_NEAR(ZQUtils::twoPointRadianNormal(b + c.d, b), c.normal, 1e-5) << c.d.x << "," << c.d.y;
    }
    struct Sub {
        float a, b, d;
    };
    // The result is the shorter way round the circle, whatever the order of the arguments. 10 and
    // 350 differ by 340, which becomes 20; 200 and 10 differ by 190, which becomes 170.
    for (const Sub& s : {Sub{10, 350, 20}, Sub{350, 10, 20}, Sub{10, 20, 10}, Sub{30, 10, 20}, Sub{200, 10, 170}}) {
        EXPECT_FLOAT_EQ(ZQUtils::subDegree(s.a, s.b), s.d) << s.a << " " << s.b;
    }
    EXPECT_NEAR(ZQUtils::radianToDegree(kPi), 180, 1e-4);
    EXPECT_NEAR(ZQUtils::degreeToRadian(90), kPi / 2, 1e-6);
}

TEST_F(ConvertTest, NodeGeometry) {
    eng::Node* node = eng::Node::create();
    node->setContentSize(eng::Size(100, 50));
    node->setAnchorPoint(eng::Point(0.5f, 0.5f));
    node->setScale(2);
    node->setPosition(300, 200);
    ZQUtils::setNodeAnchorPoint(node, eng::Point(0, 0));
    // Changing the anchor must not move the picture. At scale 2 the node covers 200 by 100, so
    // going from its centre to its corner shifts the position by (-100,-50), from (300,200) to
    // (200,150).
    EXPECT_EQ(node->getPosition(), eng::Point(200, 150));
    EXPECT_EQ(node->getAnchorPoint(), eng::Point(0, 0));

    eng::Node* parent = eng::Node::create();
    parent->setPosition(10, 20);
    parent->addChild(node);
    // The parent's position is added to the node's corner: (200,150) + (10,20) = (210,170). The
    // size is the scaled one.
    const eng::Rect world = ZQUtils::calculateAABBInWorld(node);
    EXPECT_EQ(world, eng::Rect(210, 170, 200, 100));
    eng::Node* other = eng::Node::create();
    other->setContentSize(eng::Size(10, 10));
    // The union of (0,0)-(10,10) and (210,170)-(410,270). The null does no harm, and the repeated
    // node changes nothing. The cast gives the null a node pointer type.
    EXPECT_EQ(ZQUtils::combineAABBInWorld(node, other, static_cast<eng::Node*>(nullptr), node),
              eng::Rect(0, 0, 410, 270));
    // Zooming keeps the centre, here (20,15). Doubling 20 by 10 gives 40 by 20, so the origin
    // moves to (0,5).
    EXPECT_EQ(ZQUtils::zoomRect(eng::Rect(10, 10, 20, 10), 2), eng::Rect(0, 5, 40, 20));

    EXPECT_TRUE(ZQUtils::isVisibleInParent(node));
    // The node's own flag stays on; the hidden parent alone has to make the answer false.
    parent->setVisible(false);
    EXPECT_FALSE(ZQUtils::isVisibleInParent(node));
}

TEST_F(ConvertTest, TheTapThrottleCountsFromTheLastAcceptedTap) {
    const double start = m_clock.now();
    struct Step {
        int ms;
        bool accepted;
    };
    // The wait must be exceeded, not just reached: 3000 ms is refused and 3001 accepted. Refused
    // taps don't restart the wait, or the ones at 2999 and 3000 would block 3001. The next wait
    // counts from 3001, so 6001 is exactly 3000 later and refused, and 6002 passes.
    for (const Step& s : {Step{0, true}, Step{2999, false}, Step{3000, false}, Step{3001, true}, Step{6001, false},
                          Step{6002, true}}) {
        m_clock.set(start + s.ms / 1000.0);
        EXPECT_EQ(ZQUtils::canClick("k", 3000), s.accepted) << s.ms;
    }
    // Accepted although "k" was tapped at this same moment, so the overload without a key doesn't
    // share its wait.
    EXPECT_TRUE(ZQUtils::canClick(3000));  // its own key
}

TEST_F(ConvertTest, RandomNumbersRepeatUnderTheVirtualClock) {
    ZQUtils::randomize();
    std::vector<int> first;
    for (int i = 0; i < 8; ++i) first.push_back(ZQUtils::randomInt(10));
    // The virtual clock hasn't moved since the first call, so the second seeding must give the
    // same eight numbers again.
    ZQUtils::randomize();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ZQUtils::randomInt(10), first[static_cast<size_t>(i)]);
        EXPECT_GE(first[static_cast<size_t>(i)], 0);
        EXPECT_LT(first[static_cast<size_t>(i)], 10);
    }
    // A range of zero or less has no number to pick, and the answer is 0.
    EXPECT_EQ(ZQUtils::randomInt(0), 0);
    EXPECT_EQ(ZQUtils::randomInt(-3), 0);
    // Four digits of year and two each for month, day, hour, minute and second. The first eight
    // are therefore the date alone.
    EXPECT_EQ(ZQUtils::getSystemYMDHMS().size(), 14u);
    EXPECT_EQ(ZQUtils::getSystemYMD(), ZQUtils::getSystemYMDHMS().substr(0, 8));
}

TEST_F(ConvertTest, ShowSceneFadesUnlessTheTimeIsZero) {
    ZQUtils::showScene(eng::Scene::create(), 0);
    // The scene change takes effect with a frame, so the director is asked after it.
    frame();
    ASSERT_NE(director()->getRunningScene(), nullptr);
    EXPECT_FALSE(director()->isInTransition());
    ZQUtils::showScene(eng::Scene::create(), 0.5f);
    frame();
    EXPECT_TRUE(director()->isInTransition());
    ZQUtils::showScene(static_cast<eng::Scene*>(nullptr), 0.5f);  // refused, nothing breaks
}

// ----- bezier path documents ------------------------------------------------------------------------

std::string document(const std::string& points, const std::string& curves) {
    // Both arguments are pasted in as raw markup without escaping, so callers pass complete string
    // elements, or broken ones on purpose.
    return "<plist version=\"1.0\"><dict><key>points</key><array>" + points + "</array><key>curves</key><array>" +
           curves + "</array></dict></plist>";
}

// Each entry is the point, the control used when arriving at it, and the control used when leaving
// it. A segment from point 2 to point 0 thus takes {10,11} from the former and {-1,0} from the
// latter.
const std::string kPoints =
    "<string>{0,0}|{-1,0}|{1,0}</string>"
    "<string>{10,0}|{9,0}|{11,0}</string>"
    "<string>{10,10}|{10,9}|{10,11}</string>";

eng::Point endOf(eng::FiniteTimeAction* action) {
    // A target node shows where the action leaves it.
    eng::Node* node = eng::Node::create();
    // None of the test points lies here, so an action that doesn't move the node can't pass for
    // one that ends in the right place.
    node->setPosition(-100, -100);
    action->startWithTarget(node);
    action->update(1);
    return node->getPosition();
}

TEST_F(ConvertTest, BezierCurvesPlaceThenFollowTheirSegments) {
    // Filled beforehand to show that a successful read clears the message.
    std::string error = "stale";
    auto curves = ZQUtils::readBezierActionString(document(kPoints, "<string>0,1,2</string><string>1,2</string>"),
                                                  0.5f, false, &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(curves.size(), 2u);
    // Three indices make three actions: one that places the node on the first point, then a
    // segment to each of the other two.
    ASSERT_EQ(curves[0].size(), 3u);
    EXPECT_EQ(endOf(curves[0][0].get()), eng::Point(0, 0));
    EXPECT_FLOAT_EQ(curves[0][1]->getDuration(), 0.5f);
    EXPECT_EQ(endOf(curves[0][1].get()), eng::Point(10, 0));
    EXPECT_EQ(endOf(curves[0][2].get()), eng::Point(10, 10));
    EXPECT_EQ(endOf(curves[1][0].get()), eng::Point(10, 0));

    // Closed: the last index becomes the way back to the curve's own start.
    curves = ZQUtils::readBezierActionString(document(kPoints, "<string>1,2,1</string>"), 1, true, &error);
    ASSERT_EQ(curves.size(), 1u);
    ASSERT_EQ(curves[0].size(), 3u);
    EXPECT_EQ(endOf(curves[0][2].get()), eng::Point(10, 0));
    curves = ZQUtils::readBezierActionString(document(kPoints, "<string>0,1,2,0</string>"), 1, true, &error);
    ASSERT_EQ(curves[0].size(), 4u);
    EXPECT_EQ(endOf(curves[0][3].get()), eng::Point(0, 0));
    // Halfway along the closing segment of (10,10) → (0,0) with controls (10,11) and (-1,0).
    eng::Node* node = eng::Node::create();
    // Put where the segment before would have left the node.
    node->setPosition(10, 10);
    curves[0][3]->startWithTarget(node);
    curves[0][3]->update(0.5f);
    // At t = 0.5 a cubic curve weighs start, two controls and end by 1/8, 3/8, 3/8 and 1/8. The
    // end is (0,0) and drops out, leaving x = 1.25 + 3.75 - 0.375 = 4.625 and y = 1.25 + 4.125 + 0
    // = 5.375.
    EXPECT_NEAR(node->getPosition().x, 0.125f * 10 + 0.375f * 10 + 0.375f * -1, 1e-4);
    EXPECT_NEAR(node->getPosition().y, 0.125f * 10 + 0.375f * 11 + 0.375f * 0, 1e-4);
}

TEST_F(ConvertTest, BadBezierDocumentsAreRejectedWithAnError) {
    struct Case {
        const char* what;
        std::string doc;
        bool closed;
    };
    // Each document breaks one rule. There are three points, so index 3 is the first one past the
    // end. Point 0 may open a curve, or end a closed one as in "0,1,2,0" above, but it may not
    // stand between other points.
    const std::vector<Case> cases = {
        {"not a plist", "<nope", false},
        {"array root", "<plist><array/></plist>", false},
        {"no curves", "<plist><dict><key>points</key><array/></dict></plist>", false},
        {"points not an array", "<plist><dict><key>points</key><string>x</string><key>curves</key><array/></dict></plist>",
         false},
        {"two positions", document("<string>{0,0}|{1,1}</string>", "<string>0</string>"), false},
        {"no brace", document("<string>0,0|{1,1}|{2,2}</string>", "<string>0</string>"), false},
        {"junk number", document("<string>{0,x}|{1,1}|{2,2}</string>", "<string>0</string>"), false},
        {"index past the end", document(kPoints, "<string>0,3</string>"), false},
        {"negative index", document(kPoints, "<string>0,-1</string>"), false},
        {"empty element", document(kPoints, "<string>0,,1</string>"), false},
        {"empty curve", document(kPoints, "<string></string>"), false},
        {"point 0 inside an open curve", document(kPoints, "<string>1,0,2</string>"), false},
        {"point 0 inside a closed curve", document(kPoints, "<string>1,0,2,1</string>"), true},
    };
    for (const auto& c : cases) {
        std::string error;
        // One bad entry rejects the whole document: no curves come back, not even those that could
        // be read. The error string is new for each case, so an old message can't hide a silent
        // failure.
        EXPECT_TRUE(ZQUtils::readBezierActionString(c.doc, 1, c.closed, &error).empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    // A file that can't be read fails the same way as bad text, with an empty result and a
    // message.
    EXPECT_TRUE(ZQUtils::readBezierActionPlist("no/such/path.plist", 1, false, &error).empty());
    EXPECT_FALSE(error.empty());
}

// ----- pixels -----------------------------------------------------------------------------------------

TEST_F(ConvertTest, PixelsColoursAndAlpha) {
    eng::Image* image = eng::Image::create();
    ASSERT_TRUE(image->initWithSize(3, 2));
    ZQGraphics::setPointColor(image, 2, 1, {252, 128, 119, 255});
    ZQGraphics::setImagePointColor(image, 0, 0, {255, 255, 255, 0});
    ZQGraphics::setPointColor(image, 1, 0, {1, 2, 3, 1});
    EXPECT_EQ(image->getData()[(2 + 1 * 3) * 4], 252);  // (x + y * width) * 4, row 0 at the top
    // The packed value holds alpha in the top byte, then blue, green and red: FF, 77 = 119, 80 =
    // 128, FC = 252. This is why comparing with 0xFFFFFF below tells transparent pixels from the
    // rest: with alpha 1 the value is at least 0x01000000.
    EXPECT_EQ(ZQGraphics::getPointColor(image, 2, 1), 0xFF7780FCu);
    EXPECT_LE(ZQGraphics::getPointColor(image, 0, 0), 0xFFFFFFu);  // transparent
    EXPECT_GT(ZQGraphics::getImagePointColor(image, 1, 0), 0xFFFFFFu);  // alpha 1
    eng::Color4B out;
    ZQGraphics::getPointColor(image, 2, 1, out);
    EXPECT_EQ(out, (eng::Color4B{252, 128, 119, 255}));
    EXPECT_EQ(ZQGraphics::getPointColor(image, 3, 0), 0u);  // outside: nothing read or written
    ZQGraphics::setPointColor(image, -1, 5, {9, 9, 9, 9});

    struct Match {
        eng::Color4B c;
        int tolerance;
        bool equal;
    };
    const std::vector<eng::Color4B> list = {{10, 10, 10, 255}, {252, 128, 119, 255}};
    // The differences add up over all four channels, alpha included. {11,9,10,255} is 1 + 1 away
    // from the first list entry and fits a tolerance of 2; with alpha 254 the sum is 3 and it
    // fails, though no single channel is off by more than 1.
    for (const Match& m : {Match{{252, 128, 119, 255}, 0, true}, Match{{252, 128, 119, 254}, 0, false},
                           Match{{11, 9, 10, 255}, 2, true}, Match{{11, 9, 10, 254}, 2, false}}) {
        EXPECT_EQ(ZQGraphics::color4BEqual(m.c, list, m.tolerance), m.equal);
    }
    // With an empty list there is nothing to match, however large the tolerance.
    EXPECT_FALSE(ZQGraphics::color4BEqual({0, 0, 0, 0}, {}, 1000));

    eng::Image* alpha = eng::Image::create();
    alpha->initWithSize(3, 1);
    ZQGraphics::setPointColor(alpha, 0, 0, {200, 100, 7, 255});
    ZQGraphics::setPointColor(alpha, 1, 0, {200, 100, 7, 128});
    ZQGraphics::setPointColor(alpha, 2, 0, {200, 100, 7, 0});
    ZQGraphics::blendAlpha(alpha);
    ZQGraphics::getPointColor(alpha, 1, 0, out);
    // Each colour is multiplied by 128/255 and rounded down: 200 gives 100.4, 100 gives 50.2 and 7
    // gives 3.5. Alpha itself stays.
    EXPECT_EQ(out, (eng::Color4B{100, 50, 3, 128}));
    ZQGraphics::unblendAlpha(alpha);
    ZQGraphics::getPointColor(alpha, 0, 0, out);
    EXPECT_EQ(out, (eng::Color4B{200, 100, 7, 255}));  // alpha 255 round-trips
    ZQGraphics::getPointColor(alpha, 1, 0, out);
    // The fractions cut off before can't come back: 100 × 255/128 is 199.2, 50 gives 99.6 and 3
    // gives 5.98, each rounded down again. Code that blends and unblends repeatedly therefore
    // darkens partly transparent pixels.
    EXPECT_EQ(out, (eng::Color4B{199, 99, 5, 128}));
    ZQGraphics::getPointColor(alpha, 2, 0, out);
    EXPECT_EQ(out, (eng::Color4B{0, 0, 0, 0}));  // premultiplying zeroed it; unblending leaves alpha 0 alone

    ZQGraphics::setPointColor(alpha, 0, 0, {200, 10, 10, 100});  // not premultiplied: kept within 255
    ZQGraphics::unblendAlpha(alpha);
    ZQGraphics::getPointColor(alpha, 0, 0, out);
    // 200 × 255/100 is 510. Without the limit, storing it in a byte would wrap it to 254.
    EXPECT_EQ(out.r, 255);
}

}  // namespace
}  // namespace hospital::test
