#pragma once
// Pens and canvases over the toolkit harness: a pen that records its stamps, a render to draw into,
// and pixels of a canvas's picture in canvas coordinates (origin lower left).
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Image.h"
#include "engine/scene/RenderTexture.h"
#include "src/toolkit/draw/ZQCanvas.h"
#include "src/toolkit/draw/ZQPen.h"
#include "tests/game/toolkit/nodes/ToolkitTest.h"

namespace hospital::test {

struct Stamp {
    eng::Point at;
    float rotation = 0;
    eng::Color3B colour;
};

class DrawTest : public ToolkitTest {
protected:
    // A pen of the square test brush whose stamps land in stamps().
    ZQPen* recordingPen(int step = 1, const char* brush = "test/pen/square.png") {
        ZQPen* pen = ZQPen::create(brush);
        EXPECT_NE(pen, nullptr);
        if (!pen) return nullptr;
        pen->setDrawStep(step);
        pen->setStampObserver([this](const eng::Point& p, float r, const eng::Color3B& c) { m_stamps.push_back({p, r, c}); });
        return pen;
    }
    std::vector<Stamp>& stamps() { return m_stamps; }
    std::vector<float> stampXs() const {
        std::vector<float> xs;
        for (const Stamp& s : m_stamps) xs.push_back(s.at.x);
        return xs;
    }

    // A canvas of the size on the scene at the origin, with a pen of the square brush (scale 2: 16-pixel
    // stamps) and draw step 2.
    ZQCanvas* canvas(int w = 200, int h = 200, ZQPen* pen = nullptr) {
        ZQCanvas* c = ZQCanvas::create();
        c->setCanvasSize(w, h);
        if (!pen) {
            pen = ZQPen::create("test/pen/square.png");
            pen->setPenSize(2, 0);
            pen->setDrawStep(2);
        }
        c->setPen(pen);
        c->setPosition(0, 0);
        scene()->addChild(c);
        return c;
    }

    // Pixel of the picture at canvas point (x, y).
    static eng::Color4B pixel(ZQCanvas* c, int x, int y) {
        eng::Image* image = c->getCanvasImageNew();
        const eng::Color4B p = image->getPixel(x, image->getHeight() - 1 - y);
        image->release();
        return p;
    }
    static eng::Color4B pixel(eng::RenderTexture* r, int x, int y) {
        eng::Image* image = r->createImage(true);
        return image->getPixel(x, image->getHeight() - 1 - y);
    }
    static bool painted(eng::Color4B c) { return c.a > 200; }
    static bool blank(eng::Color4B c) { return c.a < 10; }

    // Counts the picture's pixels with any coverage.
    static int coverage(ZQCanvas* c) {
        eng::Image* image = c->getCanvasImageNew();
        int n = 0;
        for (int y = 0; y < image->getHeight(); ++y)
            for (int x = 0; x < image->getWidth(); ++x) n += image->getPixel(x, y).a > 0;
        image->release();
        return n;
    }

    std::vector<Stamp> m_stamps;
};

}  // namespace hospital::test
