#pragma once
// The quad renderer. Nodes hand it textured quads already in world coordinates; consecutive quads
// that share texture, program and blend function are drawn with one draw call. Consecutive quads of
// the standard textured program that share the blend function but not the texture are drawn in one
// call too, with up to kMaxTexturesPerDraw textures on separate units (the texture's unit travels in
// the queued vertex's z, which 2D drawing does not use). Queued quads of all draw calls go to GL in
// one buffer upload when the queue is flushed. Anything that draws by itself
// (custom GL draws, scissor changes, render-texture begin/end, frame end) calls flush() first so the
// order on screen stays the visit order.
//
// The projection is the renderer's; it maps world coordinates (design points, y up) to clip space.
// The director sets an orthographic one over the design size each frame, render textures replace it
// while begun. Counters (draw calls and vertices) run per frame and are also added to the director's.
#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Matrix44.h"

namespace eng {

struct Vertex3F {
    float x = 0, y = 0, z = 0;
};
struct Tex2F {
    float u = 0, v = 0;
};
// One vertex: position (3 floats), colour (4 normalised bytes), texture coordinate (2 floats).
struct V3F_C4B_T2F {
    Vertex3F vertices;
    Color4B colors;
    Tex2F texCoords;
};
static_assert(sizeof(V3F_C4B_T2F) == 24, "vertex stride is 24 bytes");

// Four vertices in triangle-strip order: bottom left, bottom right, top left, top right.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F bl, br, tl, tr;

    // Corners from (x1, y1) at the lower left to (x2, y2) at the upper right, z 0.
    void setRect(float x1, float y1, float x2, float y2) {
        bl.vertices = {x1, y1, 0};
        br.vertices = {x2, y1, 0};
        tl.vertices = {x1, y2, 0};
        tr.vertices = {x2, y2, 0};
    }
    void setColor(Color4B color) { bl.colors = br.colors = tl.colors = tr.colors = color; }
};
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "quad is four packed vertices");

class Renderer {
public:
    static constexpr size_t kMaxQuadsPerBatch = 16384;  // 65536 vertices with 16-bit indices
    static constexpr int kMaxTexturesPerDraw = 4;

    static Renderer* getInstance();
    static void destroyInstance();

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // Queues quads whose positions are in world coordinates. texture 0 draws untextured.
    void drawQuads(const V3F_C4B_T2F_Quad* quads, size_t count, GLuint texture, GLProgram* program,
                   BlendFunc blend);
    // Queues one quad given in node coordinates, transformed by modelView on the CPU.
    void drawQuad(const V3F_C4B_T2F_Quad& quad, const AffineTransform& modelView, GLuint texture,
                  GLProgram* program, BlendFunc blend);
    // Draws whatever is queued.
    void flush();

    // Custom draws count themselves here (one call with its vertex count).
    void addDrawCall(unsigned vertices);

    // Frame bracket used by the director: resets the frame counters, sets the viewport and projection.
    void beginFrame();
    void endFrame();
    void clear(const Color4F& color);

    void setProjection(const Matrix44& projection);
    const Matrix44& getProjection() const { return m_projection; }
    void pushProjection();
    void popProjection();
    // Orthographic projection over (0, 0) .. (width, height).
    static Matrix44 orthoFor(float width, float height);
    // The top of the model-view matrix stack (what a node's draw() sees).
    static AffineTransform currentModelView();

    unsigned getDrawCalls() const { return m_drawCalls; }
    unsigned getVertices() const { return m_vertices; }
    // Counters of the last finished frame.
    unsigned getLastFrameDrawCalls() const { return m_lastDrawCalls; }
    unsigned getLastFrameVertices() const { return m_lastVertices; }
    void resetCounters();

    // After the GL context was recreated: forget buffer names and rebuild them lazily.
    void invalidate();
    // A new context is current: the state cache and the renderer forget everything and the cached
    // programs are rebuilt in it. Textures are the texture cache's (reloadAllTextures).
    static void contextCreated();

    // Off: quads, flushes and clears are dropped (headless frames nobody looks at). Scenes are still
    // visited, so game state is the same either way.
    void setDrawingEnabled(bool enabled);
    bool isDrawingEnabled() const { return m_drawingEnabled; }

private:
    Renderer();
    void ensureBuffers();
    void countDraw(unsigned calls, unsigned vertices);
    // The standard textured program and its several-texture form (null when it does not build).
    GLProgram* standardProgram();
    GLProgram* multiTextureProgram();

    // One future draw call: a run of queued quads sharing texture, program and blend function.
    struct Command {
        GLuint textures[kMaxTexturesPerDraw] = {};
        int textureCount = 1;
        RefPtr<GLProgram> program;
        BlendFunc blend;
        size_t firstQuad = 0;
        size_t quadCount = 0;
    };

    std::vector<V3F_C4B_T2F_Quad> m_queue;
    std::vector<Command> m_commands;
    GLProgram* m_standardProgram = nullptr;      // owned by the program cache
    GLProgram* m_multiTextureProgram = nullptr;  // owned by the program cache
    bool m_multiTextureTried = false;

    GLuint m_vbo = 0;
    GLuint m_ibo = 0;
    Matrix44 m_projection;
    std::vector<Matrix44> m_projectionStack;

    bool m_drawingEnabled = true;
    unsigned m_drawCalls = 0;
    unsigned m_vertices = 0;
    unsigned m_lastDrawCalls = 0;
    unsigned m_lastVertices = 0;
};

}  // namespace eng
