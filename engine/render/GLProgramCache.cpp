/*
 * Keeps shared programs in a map by key and builds the standard ones from a table of shader
 * sources when they are asked for. A second set lists programs that others own, purely so that
 * they are rebuilt with the rest. After a context change reloadDefaultPrograms goes through both
 * groups and rebuilds each program in place, so pointers held elsewhere stay valid.
 */
#include "engine/render/GLProgramCache.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
constexpr const char* kPositionTextureColorFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);
}
)";

// The test looks at the texture's alpha before tinting, so a faded vertex colour does not discard
// more. With u_alphaValue at 0.5, a texel alpha of 0.5 is dropped and 0.6 is kept.
constexpr const char* kPositionTextureColorAlphaTestFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaValue;
void main() {
    vec4 texColor = texture2D(u_texture, v_texCoord);
    if (texColor.a <= u_alphaValue) discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

constexpr const char* kPositionColorFrag = R"(
varying lowp vec4 v_fragmentColor;
void main() {
    gl_FragColor = v_fragmentColor;
}
)";

// There is no a_color here; GL ignores the standard binding for an attribute the shader lacks.
constexpr const char* kPositionUColorVert = R"(
attribute vec4 a_position;
uniform mat4 u_MVPMatrix;
void main() {
    gl_Position = u_MVPMatrix * a_position;
}
)";

constexpr const char* kPositionUColorFrag = R"(
uniform lowp vec4 u_color;
void main() {
    gl_FragColor = u_color;
}
)";

// Only alpha is scaled by the texture: vertex alpha 0.5 and texel alpha 0.5 give 0.25, while the
// colour channels pass through unchanged.
constexpr const char* kPositionTextureA8ColorFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(u_texture, v_texCoord).a);
}
)";

// The vertex source is a function pointer because GLProgram hands out its sources through
// functions; uColorVert wraps the local one to fit.
struct Standard {
    const char* key;
    const char* (*vert)();
    const char* frag;
};

const char* uColorVert() { return kPositionUColorVert; }

const Standard kStandardPrograms[] = {
    {GLProgramCache::kPositionTextureColor, &GLProgram::positionTextureColorVert, kPositionTextureColorFrag},
    {GLProgramCache::kPositionTextureColorAlphaTest, &GLProgram::positionTextureColorVert,
     kPositionTextureColorAlphaTestFrag},
    {GLProgramCache::kPositionColor, &GLProgram::positionColorVert, kPositionColorFrag},
    {GLProgramCache::kPositionUColor, &uColorVert, kPositionUColorFrag},
    {GLProgramCache::kPositionTextureA8Color, &GLProgram::positionTextureColorVert, kPositionTextureA8ColorFrag},
};

// Gives access to the pointer without creating the cache, so forgetOwnedProgram can tell that none
// exists.
GLProgramCache*& instancePointer() {
    static GLProgramCache* instance = nullptr;
    return instance;
}
}  // namespace

GLProgramCache* GLProgramCache::getInstance() {
    GLProgramCache*& instance = instancePointer();
    if (!instance) instance = new GLProgramCache();
    return instance;
}

void GLProgramCache::destroyInstance() {
    GLProgramCache*& instance = instancePointer();
    // The pointer is cleared only after the delete: programs released with the map still call
    // forgetOwnedProgram, which reaches m_owned through it. That set is declared first and so is
    // destroyed last.
    delete instance;
    instance = nullptr;
}

void GLProgramCache::loadDefaultPrograms() {
    for (const Standard& s : kStandardPrograms) {
        // A key already taken is left alone, including one filled through addProgram.
        if (m_programs.count(s.key)) continue;
        GLProgram* program = GLProgram::createWithSources(s.vert(), s.frag);
        if (!program) {
            log("GLProgramCache", "standard program %s failed to build", s.key);
            continue;
        }
        m_programs[s.key] = program;
    }
}

void GLProgramCache::reloadDefaultPrograms() {
    for (GLProgram* program : m_owned)
        if (!program->reload()) log("GLProgramCache", "an owned program failed to rebuild");
    // Programs are built on first use; with none yet there is nothing more to rebuild.
    if (m_programs.empty()) return;
    for (auto& [key, program] : m_programs)
        if (!program->reload()) log("GLProgramCache", "program %s failed to rebuild", key.c_str());
    // A program that failed to reload keeps its entry, so this builds only the standard keys that
    // are absent.
    loadDefaultPrograms();
    // The renderer's buffers and program set-up belonged to the old context too.
    Renderer::getInstance()->invalidate();
}

// Returns null for an unknown key or a failed build. A failure is not remembered, so the next
// request for that key compiles again. The pointer is borrowed; the map holds the reference.
GLProgram* GLProgramCache::programForKey(std::string_view key) {
    auto it = m_programs.find(key);
    if (it == m_programs.end()) {
        // Standard programs are built on first use, once a context exists, and only the one asked for:
        // each costs a compile and a link, and the first frames use few of them.
        for (const Standard& s : kStandardPrograms) {
            if (key != s.key) continue;
            if (GLProgram* program = GLProgram::createWithSources(s.vert(), s.frag))
                m_programs[s.key] = program;
            else
                log("GLProgramCache", "standard program %s failed to build", s.key);
            it = m_programs.find(key);
            break;
        }
        if (it == m_programs.end()) return nullptr;
    }
    return it->second.get();
}

void GLProgramCache::addOwnedProgram(GLProgram* program) {
    // Being a set, it keeps one entry however often the same program is added.
    if (program) m_owned.insert(program);
}

void GLProgramCache::forgetOwnedProgram(GLProgram* program) {
    // Called from every program's destructor, also after the cache is gone.
    if (GLProgramCache* cache = instancePointer()) cache->m_owned.erase(program);
}

// A null program removes the key. If it was a standard key, the next programForKey builds the
// standard program again.
void GLProgramCache::addProgram(GLProgram* program, const std::string& key) {
    if (!program) {
        m_programs.erase(key);
        return;
    }
    m_programs[key] = program;
}

void GLProgramCache::removeAllPrograms() { m_programs.clear(); }

}  // namespace eng
