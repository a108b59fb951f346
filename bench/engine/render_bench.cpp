// Moving sprites per frame: our renderer (headless EGL view) against SDL2's own GLES2 renderer drawing
// the same scene. One texture, or four textures interleaved (which defeats batching in both).
//
// The SDL peer needs a video driver with GL: SDL_VIDEODRIVER=offscreen (EGL, no display) or an X
// server (Xvfb). When none is available its benchmarks are skipped with a message.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/EglGLView.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

// Draws the same moving dots through the engine and through an SDL renderer and times whole frames
// of each. Both sides take their pixels from dotPixels() and their motion from makeMovers() and
// step(), so the pictures and the work match for the same arguments. The engine view and the SDL
// window are made on first use and kept for later runs, while textures and sprites are built anew
// for each run. Each timed frame ends in a one-pixel read that makes the GPU finish.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSpriteSize = 32;

// A round dot on a transparent square, tinted per texture.
std::vector<uint8_t> dotPixels(int index) {
    // index must be 0 to 3, which is why a run can use at most four textures.
    const uint8_t tints[4][3] = {{230, 60, 60}, {60, 200, 80}, {70, 110, 230}, {240, 200, 40}};
    std::vector<uint8_t> pixels(kSpriteSize * kSpriteSize * 4);
    for (int y = 0; y < kSpriteSize; ++y) {
        for (int x = 0; x < kSpriteSize; ++x) {
            // 15.5 is the midpoint of pixels 0 to 31. In row 15, column 0 gives 240.25 + 0.25,
            // above 225 and so outside, while column 1 gives 210.5 and is inside: the dot spans
            // columns 1 to 30.
            const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
            const bool inside = dx * dx + dy * dy < 15.f * 15.f;
            uint8_t* p = &pixels[static_cast<size_t>(y * kSpriteSize + x) * 4];
            p[0] = tints[index][0];
            p[1] = tints[index][1];
            p[2] = tints[index][2];
            p[3] = inside ? 255 : 0;
        }
    }
    return pixels;
}

// Deterministic bouncing motion shared by both renderers.
struct Mover {
    // Velocities are in points per step, not per second, so motion doesn't depend on how long a
    // frame takes.
    float x, y, vx, vy;
};

std::vector<Mover> makeMovers(int count) {
    std::vector<Mover> movers(static_cast<size_t>(count));
    uint32_t seed = 12345;
    const auto next = [&seed] {
        // Unsigned overflow wraps modulo 2^32, which the generator relies on. The top 24 bits then
        // fit a float exactly and give a value in [0, 1).
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    // Braced initialisers are evaluated left to right, so the four draws always land in the same
    // fields. Speeds fall between -4 and 4 per axis.
    for (Mover& m : movers) m = {next() * kWidth, next() * kHeight, (next() - 0.5f) * 8, (next() - 0.5f) * 8};
    return movers;
}

void step(std::vector<Mover>& movers) {
    for (Mover& m : movers) {
        m.x += m.vx;
        m.y += m.vy;
        // The position isn't clamped: from x = 1022 with vx = 3 a mover reaches 1025, turns, and
        // is back at 1022 on the next step.
        if (m.x < 0 || m.x > kWidth) m.vx = -m.vx;
        if (m.y < 0 || m.y > kHeight) m.vy = -m.vy;
    }
}

eng::EglGLView* engineView() {
    static eng::EglGLView* view = [] {
        eng::EglGLView* v = eng::EglGLView::create(kWidth, kHeight);
        if (v) {
            // Taken before the drain below, so the view outlives the pool. A failed creation is
            // remembered too, as the initialiser runs only once.
            v->retain();
            v->setDesignResolutionSize(kWidth, kHeight, eng::ResolutionPolicy::FIXED_HEIGHT);
        }
        eng::AutoreleasePool::instance().drain();
        return v;
    }();
    return view;
}

void BM_EngineSprites(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int textureCount = static_cast<int>(state.range(1));
    eng::EglGLView* view = engineView();
    if (!view) {
        state.SkipWithError("no headless EGL view");
        return;
    }
    // SDL's renderer has a GL context of its own, so the view's must be made current again before
    // any texture is created.
    view->makeCurrent();
    eng::Director* director = eng::Director::getInstance();
    director->end();
    director->setOpenGLView(view);
    eng::SceneRenderer::install();
    eng::Texture2D* textures[4] = {};
    for (int i = 0; i < textureCount; ++i) {
        const auto pixels = dotPixels(i);
        textures[i] = eng::Texture2D::createWithData(pixels.data(), kSpriteSize, kSpriteSize, false);
    }
    eng::Scene* scene = eng::Scene::create();
    std::vector<Mover> movers = makeMovers(count);
    std::vector<eng::Sprite*> sprites;
    for (int i = 0; i < count; ++i) {
        // With four textures, neighbouring sprites never share one; with one texture they all do.
        eng::Sprite* sprite = eng::Sprite::createWithTexture(textures[i % textureCount]);
        scene->addChild(sprite);
        sprites.push_back(sprite);
    }
    director->runWithScene(scene);
    // An untimed frame, so that first-frame work stays out of the measurement.
    director->stepFrame(1.0 / 60);
    for (auto _ : state) {
        step(movers);
        for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->setPosition(movers[i].x, movers[i].y);
        director->stepFrame(1.0 / 60);
        // Wait for the GPU (llvmpipe's threads) so the frame's whole cost is inside the timing.
        uint8_t pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel);
    }
    // Read before end() takes the scene down. Both are plain counters, reported as they stand and
    // not divided by the iterations.
    state.counters["draw_calls"] = director->getDrawCalls();
    state.counters["vertices"] = director->getVertices();
    director->end();
    eng::AutoreleasePool::instance().drain();
}

// A null renderer means the peer can't be used, even if the window was made.
struct SdlPeer {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool tried = false;
};

SdlPeer& sdlPeer() {
    static SdlPeer peer;
    if (peer.tried) return peer;
    // Set before the attempt, so a failure is reported once and later runs skip without trying
    // again.
    peer.tried = true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL peer: no video driver: %s\n", SDL_GetError());
        return peer;
    }
    // The hints must be set before the renderer is created, and the GL attributes below before the
    // window. With vsync off, presenting doesn't wait for the display.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    peer.window = SDL_CreateWindow("peer", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!peer.window) {
        std::fprintf(stderr, "SDL peer: no window: %s\n", SDL_GetError());
        return peer;
    }
    peer.renderer = SDL_CreateRenderer(peer.window, -1, SDL_RENDERER_ACCELERATED);
    if (!peer.renderer) {
        std::fprintf(stderr, "SDL peer: no opengles2 renderer: %s\n", SDL_GetError());
        return peer;
    }
    SDL_RendererInfo info;
    // The driver hint is only a preference, so the log names the renderer actually obtained.
    SDL_GetRendererInfo(peer.renderer, &info);
    std::fprintf(stderr, "SDL peer: video driver %s, renderer %s\n", SDL_GetCurrentVideoDriver(), info.name);
    return peer;
}

void BM_SdlRendererSprites(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int textureCount = static_cast<int>(state.range(1));
    SdlPeer& peer = sdlPeer();
    if (!peer.renderer) {
        state.SkipWithError("SDL2 opengles2 renderer unavailable");
        return;
    }
    SDL_Texture* textures[4] = {};
    for (int i = 0; i < textureCount; ++i) {
        // On a little-endian machine this packed format lies in memory as R, G, B, A, the byte
        // order dotPixels() writes.
        textures[i] = SDL_CreateTexture(peer.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                        kSpriteSize, kSpriteSize);
        const auto pixels = dotPixels(i);
        SDL_UpdateTexture(textures[i], nullptr, pixels.data(), kSpriteSize * 4);
        SDL_SetTextureBlendMode(textures[i], SDL_BLENDMODE_BLEND);
    }
    std::vector<Mover> movers = makeMovers(count);
    for (auto _ : state) {
        step(movers);
        SDL_SetRenderDrawColor(peer.renderer, 0, 0, 0, 255);
        SDL_RenderClear(peer.renderer);
        for (int i = 0; i < count; ++i) {
            const Mover& m = movers[static_cast<size_t>(i)];
            // Same placement as a centred sprite; SDL is y-down, the picture is symmetric.
            const SDL_FRect dst{m.x - kSpriteSize / 2.f, static_cast<float>(kHeight) - m.y - kSpriteSize / 2.f,
                                static_cast<float>(kSpriteSize), static_cast<float>(kSpriteSize)};
            // A mover at (100, 700) gets its top left corner at x = 100 - 16 = 84 and y = 768 -
            // 700 - 16 = 52.
            SDL_RenderCopyF(peer.renderer, textures[i % textureCount], nullptr, &dst);
        }
        // Reading a pixel flushes SDL's command queue and waits for the GPU, like the engine side.
        uint8_t pixel[4];
        const SDL_Rect one{0, 0, 1, 1};
        // Must come before the present, after which the back buffer's contents are no longer
        // defined.
        SDL_RenderReadPixels(peer.renderer, &one, SDL_PIXELFORMAT_ABGR8888, pixel, 4);
        SDL_RenderPresent(peer.renderer);
        benchmark::DoNotOptimize(pixel);
    }
    // Unused slots are still null. The window and renderer stay for the next run.
    for (SDL_Texture* texture : textures)
        if (texture) SDL_DestroyTexture(texture);
}

void spriteArgs(benchmark::internal::Benchmark* b) {
    // Each pair is sprites, then textures, the order in which both benchmarks read range(0) and
    // range(1).
    b->Args({1000, 1})->Args({1000, 4})->Args({10000, 1})->Args({10000, 4});
    b->ArgNames({"sprites", "textures"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_EngineSprites)->Apply(spriteArgs);
BENCHMARK(BM_SdlRendererSprites)->Apply(spriteArgs);

}  // namespace

BENCHMARK_MAIN();
