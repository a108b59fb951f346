#pragma once
// A text as an engine object, for notifications that carry a value (the shell's action 56).
#include <string>

#include "engine/base/Ref.h"

class ZQString : public eng::Ref {
public:
    static ZQString* create(const std::string& text);
    bool init(const std::string& text) {
        m_text = text;
        return true;
    }

    const std::string& getString() const { return m_text; }
    const char* getCString() const { return m_text.c_str(); }

private:
    std::string m_text;
};
