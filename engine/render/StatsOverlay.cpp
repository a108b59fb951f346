/*
 * Counts frames over windows of about a second, composes a line with the frame rate and the
 * caller's draw counters, and draws it as coloured quads. frameDrawn() drives it all: it advances
 * the window, renews the text when the window closes, and hands the text to the Renderer on every
 * enabled call. The methods share one State, so switching the overlay on or off also restarts the
 * window.
 */
#include "engine/render/StatsOverlay.h"

#include <stb_easy_font.h>

#include <cstdio>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
struct State {
    bool enabled = false;
    StatsOverlay::TextSink sink;
    // Time of the frame that opened the current window; negative means the next frame opens one.
    double windowStart = -1;
    unsigned frames = 0;
    std::string text;
};

State& state() {
    static State s;
    return s;
}

constexpr float kScale = 2.f;  // the line font is 12 pixels high; twice that reads on any window
constexpr float kMargin = 6.f;

void drawText(const std::string& text) {
    GLProgram* program = GLProgramCache::getInstance()->programForKey(GLProgramCache::kPositionColor);
    if (!program || text.empty()) return;
    // stb_easy_font takes a non-const, null-terminated char pointer, hence the copy.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    std::vector<float> vertices(text.size() * 1024);  // 16 bytes a vertex, 4 a quad, ~50 quads a glyph
    const int quads = stb_easy_font_print(0, 0, buffer.data(), nullptr, vertices.data(),
                                          static_cast<int>(vertices.size() * sizeof(float)));
    const float width = static_cast<float>(stb_easy_font_width(buffer.data()));
    const float height = static_cast<float>(stb_easy_font_height(buffer.data()));

    std::vector<V3F_C4B_T2F_Quad> out;
    out.reserve(static_cast<size_t>(quads) + 1);
    const auto corner = [](float x, float y, Color4B c) {
        V3F_C4B_T2F v;
        v.vertices = {x, y, 0};
        v.colors = c;
        return v;
    };
    // A dark backdrop so the numbers read over any scene.
    const Color4B backdrop{0, 0, 0, 160};
    // Text of 100 x 12 font units gets a 212 x 36 backdrop: doubled, plus 6 on each side.
    const float bw = width * kScale + 2 * kMargin, bh = height * kScale + 2 * kMargin;
    out.push_back({corner(0, 0, backdrop), corner(bw, 0, backdrop), corner(0, bh, backdrop), corner(bw, bh, backdrop)});
    // The font works y-down from its origin; flip into world y-up above the margin.
    const float top = kMargin + height * kScale;
    const Color4B white{255, 255, 255, 255};
    for (int q = 0; q < quads; ++q) {
        // A font vertex is x, y, z and four colour bytes, as wide as 4 floats, so a quad takes 16.
        const float* v = &vertices[static_cast<size_t>(q) * 16];
        const auto at = [&](int i) {
            return corner(kMargin + v[i * 4] * kScale, top - v[i * 4 + 1] * kScale, white);
        };
        // The font lists corners clockwise from the top left; the strip order wants bottom left,
        // bottom right, top left, top right.
        out.push_back({at(3), at(2), at(0), at(1)});
    }
    Renderer::getInstance()->drawQuads(out.data(), out.size(), 0, program, BlendFunc::alphaNonPremultiplied());
}
}  // namespace

void StatsOverlay::setEnabled(bool enabled) {
    State& s = state();
    s.enabled = enabled;
    // Reopening the window keeps the time spent switched off out of the next rate.
    s.windowStart = -1;
    s.frames = 0;
}

bool StatsOverlay::isEnabled() { return state().enabled; }

void StatsOverlay::setTextSink(TextSink sink) { state().sink = std::move(sink); }

std::string StatsOverlay::currentText() { return state().text; }

void StatsOverlay::frameDrawn(double now, unsigned drawCalls, unsigned vertices, const Size& windowSize) {
    State& s = state();
    if (!s.enabled) return;
    (void)windowSize;
    if (s.windowStart < 0) {
        s.windowStart = now;
        s.frames = 0;
    } else {
        // The opening frame is not counted, so this counts intervals: 61 calls a sixtieth apart
        // give 60 over 1.0 s, "FPS 60.0".
        ++s.frames;
    }
    const double elapsed = now - s.windowStart;
    // A hair under a second counts: frame times summed in floating point fall just short.
    if (elapsed >= 1.0 - 1e-6) {
        char line[96];
        std::snprintf(line, sizeof line, "FPS %.1f  draw calls %u  vertices %u", s.frames / elapsed, drawCalls,
                      vertices);
        s.text = line;
        s.windowStart = now;
        s.frames = 0;
        log("Stats", "%s", line);
        if (s.sink) s.sink(s.text);
    } else if (s.text.empty()) {
        char line[96];
        std::snprintf(line, sizeof line, "FPS --  draw calls %u  vertices %u", drawCalls, vertices);
        s.text = line;
    }
    drawText(s.text);
}

}  // namespace eng
