/*
 * Builds GL programs from source text and sets their uniforms. The order is fixed: compile and
 * attach, bind attribute slots, link, then look up uniforms; initWithSourcesAndLink runs it in one
 * go. The sources are kept in the object, so reload can repeat the sequence in a new context. A
 * name of 0 or a location of -1 means there is nothing there, and most methods quietly skip such
 * values.
 */
#include "engine/render/GLProgram.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
constexpr const char* kTag = "GLProgram";

// GLSL ES requires a float precision in fragment shaders; sources that declare their own still work
// because a later precision statement overrides this one.
constexpr const char* kFragmentPrologue = "precision mediump float;\n";

constexpr const char* kPositionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

constexpr const char* kPositionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_fragmentColor;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

// The info log of a shader or a program, read with the matching pair of GL queries.
template <class GetParameter, class GetLog>
std::string infoLog(GLuint object, GetParameter getParameter, GetLog getLog) {
    // The reported length includes the terminating zero. When there is no log it is 0, and the
    // one-byte buffer then yields an empty string.
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> info(static_cast<size_t>(length > 0 ? length : 1), '\0');
    getLog(object, static_cast<GLsizei>(info.size()), nullptr, info.data());
    return info.data();
}
}  // namespace

const char* GLProgram::positionTextureColorVert() { return kPositionTextureColorVert; }
const char* GLProgram::positionColorVert() { return kPositionColorVert; }

GLProgram::~GLProgram() {
    // The cache lists owned programs by raw pointer, so this one must leave the list before it
    // dies, or a later rebuild would call into a destroyed object.
    GLProgramCache::forgetOwnedProgram(this);
    destroy();
}

GLProgram* GLProgram::createWithSources(const char* vertexSource, const char* fragmentSource) {
    auto* program = new GLProgram();
    if (!program->initWithSourcesAndLink(vertexSource, fragmentSource)) {
        delete program;
        return nullptr;
    }
    program->autorelease();
    return program;
}

// Can be run repeatedly: names are zeroed after deletion and the locations return to -1, which
// makes setUniformMVP do nothing until the next updateUniforms.
void GLProgram::destroy() {
    if (m_vertShader) glDeleteShader(m_vertShader);
    if (m_fragShader) glDeleteShader(m_fragShader);
    if (m_program) GLStateCache::deleteProgram(m_program);
    m_vertShader = m_fragShader = m_program = 0;
    m_uniformMVP = m_uniformTexture = -1;
}

bool GLProgram::compile(GLuint* shader, GLenum type, const std::string& source) {
    // The prologue goes into this temporary only. m_fragSource stays as given, so a reload does
    // not add it twice; line numbers in a fragment info log count one more than in the caller's
    // source.
    const std::string text = type == GL_FRAGMENT_SHADER ? std::string(kFragmentPrologue) + source : source;
    *shader = glCreateShader(type);
    if (*shader == 0) {
        log(kTag, "glCreateShader failed (no GL context?)");
        return false;
    }
    const char* sources[] = {text.c_str()};
    glShaderSource(*shader, 1, sources, nullptr);
    glCompileShader(*shader);
    GLint status = GL_FALSE;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        m_log = infoLog(*shader, glGetShaderiv, glGetShaderInfoLog);
        log(kTag, "%s shader does not compile: %s", type == GL_FRAGMENT_SHADER ? "fragment" : "vertex",
            m_log.c_str());
        glDeleteShader(*shader);
        *shader = 0;
        return false;
    }
    return true;
}

bool GLProgram::initWithSources(const char* vertexSource, const char* fragmentSource) {
    if (!vertexSource || !fragmentSource) {
        log(kTag, "null shader source");
        return false;
    }
    // Drops the names of an earlier build, so the same object can be initialised again.
    destroy();
    m_vertSource = vertexSource;
    m_fragSource = fragmentSource;
    m_standardAttributes = false;
    // A failed compile has already deleted and zeroed its own shader, so nothing is left over
    // here. When the fragment shader fails below, the vertex shader still exists and destroy must
    // remove it.
    if (!compile(&m_vertShader, GL_VERTEX_SHADER, m_vertSource)) return false;
    if (!compile(&m_fragShader, GL_FRAGMENT_SHADER, m_fragSource)) {
        destroy();
        return false;
    }
    m_program = glCreateProgram();
    glAttachShader(m_program, m_vertShader);
    glAttachShader(m_program, m_fragShader);
    return true;
}

bool GLProgram::initWithSourcesAndLink(const char* vertexSource, const char* fragmentSource) {
    if (!initWithSources(vertexSource, fragmentSource)) return false;
    // GL applies attribute bindings at link time only, so they have to come before link; uniform
    // locations exist only after it.
    bindStandardAttributes();
    if (!link()) return false;
    updateUniforms();
    return true;
}

void GLProgram::bindAttribLocation(const char* name, GLuint index) {
    if (m_program) glBindAttribLocation(m_program, index, name);
}

void GLProgram::bindStandardAttributes() {
    bindAttribLocation(kAttributeNamePosition, kAttribPosition);
    bindAttribLocation(kAttributeNameColor, kAttribColor);
    bindAttribLocation(kAttributeNameTexCoord, kAttribTexCoord);
    m_standardAttributes = true;
}

bool GLProgram::link() {
    if (!m_program) return false;
    glLinkProgram(m_program);
    // The shader objects are no longer needed once linked.
    if (m_vertShader) glDeleteShader(m_vertShader);
    if (m_fragShader) glDeleteShader(m_fragShader);
    // The shaders are still attached, so glDeleteShader merely marks them and GL frees them along
    // with the program. Zeroing the names keeps destroy from deleting them again.
    m_vertShader = m_fragShader = 0;
    GLint status = GL_FALSE;
    glGetProgramiv(m_program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        m_log = infoLog(m_program, glGetProgramiv, glGetProgramInfoLog);
        log(kTag, "program does not link: %s", m_log.c_str());
        GLStateCache::deleteProgram(m_program);
        // With the name gone, a program that failed to link is ignored by updateUniforms and the
        // location look-ups; initWithSources has to run again before another link.
        m_program = 0;
        return false;
    }
    ++m_linkCount;
    return true;
}

void GLProgram::updateUniforms() {
    if (!m_program) return;
    m_uniformMVP = glGetUniformLocation(m_program, kUniformNameMVP);
    m_uniformTexture = glGetUniformLocation(m_program, kUniformNameTexture);
    // The location is -1 when the shaders do not use u_texture, as with a program that only passes
    // on the vertex colour. Otherwise the program must be current, because glUniform1i writes to
    // the current one; it stays current afterwards.
    if (m_uniformTexture >= 0) {
        use();
        glUniform1i(m_uniformTexture, 0);
    }
}

void GLProgram::use() { GLStateCache::useProgram(m_program); }

void GLProgram::setUniformsForBuiltins() { setUniformsForBuiltins(Renderer::currentModelView()); }

void GLProgram::setUniformsForBuiltins(const AffineTransform& modelView) {
    // The model-view stands on the right, so it is applied to a position before the projection.
    // The program must already be current.
    setUniformMVP(Renderer::getInstance()->getProjection() * Matrix44::fromAffine(modelView));
}

void GLProgram::setUniformMVP(const Matrix44& mvp) {
    // OpenGL ES 2.0 accepts only GL_FALSE for transpose, so the matrix has to be stored column by
    // column.
    if (m_uniformMVP >= 0) glUniformMatrix4fv(m_uniformMVP, 1, GL_FALSE, mvp.m);
}

// Without a program the answer is -1, which the setters below ignore, so callers can pass the
// result straight on.
GLint GLProgram::getUniformLocation(const char* name) const {
    return m_program ? glGetUniformLocation(m_program, name) : -1;
}

GLint GLProgram::getAttribLocation(const char* name) const {
    return m_program ? glGetAttribLocation(m_program, name) : -1;
}

// The setters assume the program is current (use() first), as GL does.
void GLProgram::setUniform1i(GLint location, GLint value) {
    if (location >= 0) glUniform1i(location, value);
}
void GLProgram::setUniform1f(GLint location, GLfloat value) {
    if (location >= 0) glUniform1f(location, value);
}
void GLProgram::setUniform2f(GLint location, GLfloat a, GLfloat b) {
    if (location >= 0) glUniform2f(location, a, b);
}
void GLProgram::setUniform3f(GLint location, GLfloat a, GLfloat b, GLfloat c) {
    if (location >= 0) glUniform3f(location, a, b, c);
}
void GLProgram::setUniform4f(GLint location, GLfloat a, GLfloat b, GLfloat c, GLfloat d) {
    if (location >= 0) glUniform4f(location, a, b, c, d);
}
void GLProgram::setUniformMatrix4fv(GLint location, const GLfloat* matrix) {
    if (location >= 0) glUniformMatrix4fv(location, 1, GL_FALSE, matrix);
}

// Clearing the names matters because initWithSources calls destroy, which would otherwise delete
// the same numbers in the new context, where they may belong to other objects. The link count
// carries on, say from 1 to 2, so holders of locations notice the rebuild.
bool GLProgram::reload() {
    // The old names died with the context: forget them without deleting.
    m_program = m_vertShader = m_fragShader = 0;
    // Copies are needed because initWithSources assigns to these members while reading its
    // arguments. It also clears the standard-attributes flag, so that is saved as well.
    const std::string vert = m_vertSource, frag = m_fragSource;
    const bool standard = m_standardAttributes;
    if (!initWithSources(vert.c_str(), frag.c_str())) return false;
    if (standard) bindStandardAttributes();
    if (!link()) return false;
    updateUniforms();
    return true;
}

}  // namespace eng
