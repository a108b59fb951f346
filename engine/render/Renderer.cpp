/*
 * Collects quads in m_queue and describes them as runs in m_commands, one run per later draw call.
 * flush() uploads the whole queue once and issues the runs in order. Whatever would change how
 * queued quads look, such as a new projection, a clear or switching drawing off, flushes first.
 * Quads using the standard program can share a run across several textures, with the texture unit
 * carried in vertex z.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/MatrixStack.h"

namespace eng {

namespace {
// Key for the multi-texture program in GLProgramCache, where multiTextureProgram() looks before
// building it.
constexpr const char* kMultiTextureKey = "ShaderPositionTextureColorMulti";

// The standard textured program over several texture units; the unit comes in a_position.z.
constexpr const char* kMultiTextureVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
varying mediump float v_unit;
void main() {
    gl_Position = u_MVPMatrix * vec4(a_position.xy, 0.0, 1.0);
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
    v_unit = a_position.z;
}
)";

// All four corners of a quad carry the same unit, and comparing at half steps tolerates
// interpolation error: 1.0 falls below 1.5 and picks u_texture1. The if chain is used because GLSL
// ES 1.00 does not guarantee indexing samplers by a varying value.
constexpr const char* kMultiTextureFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
varying mediump float v_unit;
uniform sampler2D u_texture;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
void main() {
    vec4 texel;
    if (v_unit < 0.5) texel = texture2D(u_texture, v_texCoord);
    else if (v_unit < 1.5) texel = texture2D(u_texture1, v_texCoord);
    else if (v_unit < 2.5) texel = texture2D(u_texture2, v_texCoord);
    else texel = texture2D(u_texture3, v_texCoord);
    gl_FragColor = v_fragmentColor * texel;
}
)";

// Returns the pointer by reference so that getInstance() and destroyInstance() can both assign it.
Renderer*& instancePointer() {
    static Renderer* instance = nullptr;
    return instance;
}
}  // namespace

Renderer* Renderer::getInstance() {
    Renderer*& instance = instancePointer();
    if (!instance) instance = new Renderer();
    return instance;
}

void Renderer::destroyInstance() {
    Renderer*& instance = instancePointer();
    delete instance;
    instance = nullptr;
}

Renderer::Renderer() { m_queue.reserve(1024); }

Renderer::~Renderer() {
    // The context may already be gone at exit; deleting names of a dead context is harmless.
    if (m_vbo) glDeleteBuffers(1, &m_vbo);
    if (m_ibo) glDeleteBuffers(1, &m_ibo);
}

// Forgets everything tied to the old context. The buffer names are zeroed without glDeleteBuffers,
// since in the new context they could belong to something else; ensureBuffers() makes new ones at
// the next flush. Queued quads are dropped because their texture names are stale too.
void Renderer::invalidate() {
    m_vbo = m_ibo = 0;
    // Program objects survive a context change (the cache rebuilds them); only look them up again.
    m_standardProgram = m_multiTextureProgram = nullptr;
    m_multiTextureTried = false;
    m_queue.clear();
    m_commands.clear();
}

void Renderer::contextCreated() {
    // Comes first so that state set during the reload is not skipped by comparison with the old
    // context's values.
    GLStateCache::invalidate();
    getInstance()->invalidate();
    GLProgramCache::getInstance()->reloadDefaultPrograms();
}

// Creates both buffers on first use and fills the index buffer once, since its pattern is the same
// for every batch. The vertex buffer gets its data in flush().
void Renderer::ensureBuffers() {
    if (m_vbo && m_ibo) return;
    glGenBuffers(1, &m_vbo);
    glGenBuffers(1, &m_ibo);
    // Two triangles per quad over the strip order bl, br, tl, tr.
    std::vector<GLushort> indices(kMaxQuadsPerBatch * 6);
    for (size_t i = 0; i < kMaxQuadsPerBatch; ++i) {
        // Indices are 16 bits wide and the highest is 4 * kMaxQuadsPerBatch - 1, so the batch
        // limit can't exceed 16384. Quad 1 has base 4 and gets 4, 5, 6, 6, 5, 7.
        const auto base = static_cast<GLushort>(i * 4);
        GLushort* q = &indices[i * 6];
        q[0] = base;
        q[1] = static_cast<GLushort>(base + 1);
        q[2] = static_cast<GLushort>(base + 2);
        q[3] = static_cast<GLushort>(base + 2);
        q[4] = static_cast<GLushort>(base + 1);
        q[5] = static_cast<GLushort>(base + 3);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

GLProgram* Renderer::standardProgram() {
    if (!m_standardProgram)
        m_standardProgram = GLProgramCache::getInstance()->programForKey(GLProgramCache::kPositionTextureColor);
    return m_standardProgram;
}

// Tries once and remembers the outcome, even a failure, until invalidate(). When it returns null,
// drawQuads() starts a new run for each change of texture.
GLProgram* Renderer::multiTextureProgram() {
    if (!m_multiTextureTried) {
        m_multiTextureTried = true;
        GLProgramCache* cache = GLProgramCache::getInstance();
        GLProgram* program = cache->programForKey(kMultiTextureKey);
        if (!program) {
            program = GLProgram::createWithSources(kMultiTextureVert, kMultiTextureFrag);
            if (program) cache->addProgram(program, kMultiTextureKey);
        }
        // Uniforms are written to the program in use, so it is made current here, in the middle of
        // queueing. flush() is unaffected, as it selects a program for its first run anyway.
        if (program) {
            // Sampler units are program state: set again after every (re)build.
            program->use();
            const char* samplers[kMaxTexturesPerDraw] = {"u_texture", "u_texture1", "u_texture2", "u_texture3"};
            for (int unit = 0; unit < kMaxTexturesPerDraw; ++unit)
                program->setUniform1i(program->getUniformLocation(samplers[unit]), unit);
        }
        m_multiTextureProgram = program;
    }
    return m_multiTextureProgram;
}

// Copies the quads into the queue, so the caller may reuse its array at once. Positions must
// already be in world coordinates, because flush() applies just the projection.
void Renderer::drawQuads(const V3F_C4B_T2F_Quad* quads, size_t count, GLuint texture, GLProgram* program,
                         BlendFunc blend) {
    if (!quads || count == 0 || !program || !m_drawingEnabled) return;
    // Only the standard program has a multi-texture counterpart, and texture 0 is never given a
    // unit beside others. Other draws still join the last run when program, blend and texture all
    // match.
    const bool mergeable = texture != 0 && program == standardProgram();
    while (count > 0) {
        // A full queue is drawn before more is added, so a count beyond the remaining room is
        // split over several batches. The flush empties m_commands too, and the next piece starts
        // a fresh run.
        if (m_queue.size() >= kMaxQuadsPerBatch) flush();
        int slot = -1;
        // Only the last run may be extended; joining an earlier one would change the drawing
        // order. Textures A, B, A in a row take slots 0, 1, 0 and stay in a single draw.
        if (!m_commands.empty() && m_commands.back().program == program && m_commands.back().blend == blend) {
            Command& last = m_commands.back();
            for (int i = 0; i < last.textureCount; ++i)
                if (last.textures[i] == texture) slot = i;
            // Another picture for the same program and blend: give it the next texture unit.
            if (slot < 0 && mergeable && last.textureCount < kMaxTexturesPerDraw && multiTextureProgram()) {
                slot = last.textureCount++;
                last.textures[slot] = texture;
            }
        }
        if (slot < 0) {
            Command command;
            command.textures[0] = texture;
            command.program = program;
            command.blend = blend;
            command.firstQuad = m_queue.size();
            m_commands.push_back(std::move(command));
            slot = 0;
        }
        const size_t take = std::min(kMaxQuadsPerBatch - m_queue.size(), count);
        const size_t first = m_queue.size();
        m_queue.insert(m_queue.end(), quads, quads + take);
        // Replaces the caller's z by the unit. Slot 0 is written as well, since a later texture
        // may turn this run into a multi-texture one after its first quads are queued.
        if (mergeable) {
            const auto unit = static_cast<float>(slot);
            for (size_t q = first; q < m_queue.size(); ++q) {
                V3F_C4B_T2F_Quad& quad = m_queue[q];
                quad.bl.vertices.z = quad.br.vertices.z = quad.tl.vertices.z = quad.tr.vertices.z = unit;
            }
        }
        m_commands.back().quadCount += take;
        quads += take;
        count -= take;
    }
}

// Moves a copy of the quad into world coordinates with mv and queues it. Transforming here is what
// lets quads of differently placed nodes share one draw call.
void Renderer::drawQuad(const V3F_C4B_T2F_Quad& quad, const AffineTransform& mv, GLuint texture,
                        GLProgram* program, BlendFunc blend) {
    V3F_C4B_T2F_Quad world = quad;
    for (V3F_C4B_T2F* v : {&world.bl, &world.br, &world.tl, &world.tr}) {
        const Point p = mv.apply(Point{v->vertices.x, v->vertices.y});
        v->vertices.x = p.x;
        v->vertices.y = p.y;
    }
    drawQuads(&world, 1, texture, program, blend);
}

void Renderer::flush() {
    if (m_queue.empty()) {
        m_commands.clear();
        return;
    }
    ensureBuffers();
    // One upload for every queued draw call, then one glDrawElements per run.
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // Specifying the whole store anew lets the driver supply fresh memory instead of waiting for
    // draws that still read the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_queue.size() * sizeof(V3F_C4B_T2F_Quad)), m_queue.data(),
                 GL_STREAM_DRAW);
    constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
    // Attribute setup is repeated at each flush, because other drawing code may have enabled
    // different slots or set other pointers meanwhile.
    GLStateCache::enableVertexAttribs(GLStateCache::kAttribFlagPosColorTex);
    // With a buffer bound, the last argument is a byte offset into it. All 3 position floats are
    // passed, as z carries the texture unit; the colour bytes are normalized, so 255 reads as 1.0.
    glVertexAttribPointer(GLProgram::kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(GLProgram::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    GLProgram* lastProgram = nullptr;
    for (const Command& command : m_commands) {
        // A run with a second texture exists only if multiTextureProgram() succeeded while it was
        // queued, so the pointer is set here.
        GLProgram* program = command.textureCount > 1 ? m_multiTextureProgram : command.program.get();
        // Consecutive runs with the same program skip the switch and the matrix upload. One upload
        // is enough because setProjection() flushes before changing m_projection.
        if (program != lastProgram) {
            lastProgram = program;
            program->use();
            // Queued vertices are already in world coordinates.
            program->setUniformMVP(m_projection);
        }
        GLStateCache::blendFunc(command.blend);
        for (int unit = command.textureCount - 1; unit >= 0; --unit)
            if (command.textures[unit]) GLStateCache::bindTexture2DN(unit, command.textures[unit]);
        // Byte offset into the index buffer, 6 indices of 2 bytes per quad: a run starting at quad
        // 10 begins at byte 120.
        const auto indexOffset = command.firstQuad * 6 * sizeof(GLushort);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.quadCount * 6), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(indexOffset));
        countDraw(1, static_cast<unsigned>(command.quadCount * 4));
    }
    // Custom draws point attributes at client memory, which needs no buffer bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_queue.clear();
    m_commands.clear();
}

void Renderer::setDrawingEnabled(bool enabled) {
    // Quads queued while drawing was on are still drawn. From then on drawQuads() and clear() do
    // nothing visible until it is enabled again.
    if (!enabled) flush();
    m_drawingEnabled = enabled;
}

void Renderer::addDrawCall(unsigned vertices) { countDraw(1, vertices); }

void Renderer::countDraw(unsigned calls, unsigned vertices) {
    m_drawCalls += calls;
    m_vertices += vertices;
}

void Renderer::resetCounters() {
    m_drawCalls = 0;
    m_vertices = 0;
}

// Quads left over from outside a frame are dropped, not drawn.
void Renderer::beginFrame() {
    m_queue.clear();
    m_commands.clear();
    resetCounters();
}

void Renderer::endFrame() {
    // Flushed before the totals are copied, so the last batch is counted. The copies stay readable
    // after beginFrame() resets the running counters.
    flush();
    m_lastDrawCalls = m_drawCalls;
    m_lastVertices = m_vertices;
}

void Renderer::clear(const Color4F& color) {
    // Quads queued earlier must reach GL before the clear; left in the queue they would be drawn
    // on top of it.
    flush();
    if (!m_drawingEnabled) return;
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Renderer::setProjection(const Matrix44& projection) {
    // Queued quads belong to the old projection, which flush() reads from m_projection, so they
    // are drawn before it is replaced.
    flush();
    m_projection = projection;
}

void Renderer::pushProjection() { m_projectionStack.push_back(m_projection); }

void Renderer::popProjection() {
    // A pop without a matching push is ignored and keeps the current projection.
    if (m_projectionStack.empty()) return;
    // The argument refers to the stack's own last entry, so it has to be copied before pop_back()
    // destroys it.
    setProjection(m_projectionStack.back());
    m_projectionStack.pop_back();
}

// Puts the origin at the bottom left with y pointing up: (0, 0) maps to clip (-1, -1) and (width,
// height) to (1, 1).
Matrix44 Renderer::orthoFor(float width, float height) { return Matrix44::ortho(0, width, 0, height); }

AffineTransform Renderer::currentModelView() { return MatrixStack::modelView().top(); }

}  // namespace eng
