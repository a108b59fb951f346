#pragma once
// A linked GLSL ES 1.00 program. Attributes are bound to fixed slots (a_position = 0, a_color = 1,
// a_texCoord = 2) before linking; the built-in uniform u_MVPMatrix (and the sampler u_texture, set to
// unit 0) are looked up at link time and set at draw time by setUniformsForBuiltins().
// Fragment sources get a default float precision line prepended, so sources without their own work.
#include <GLES2/gl2.h>

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Matrix44.h"

namespace eng {

class GLProgram : public Ref {
public:
    enum Attribute : GLuint { kAttribPosition = 0, kAttribColor = 1, kAttribTexCoord = 2 };
    static constexpr const char* kAttributeNamePosition = "a_position";
    static constexpr const char* kAttributeNameColor = "a_color";
    static constexpr const char* kAttributeNameTexCoord = "a_texCoord";
    static constexpr const char* kUniformNameMVP = "u_MVPMatrix";
    static constexpr const char* kUniformNameTexture = "u_texture";

    // The engine's standard vertex programs (the position-texture-colour one is what shader sprites
    // pair with their own fragment program).
    static const char* positionTextureColorVert();
    static const char* positionColorVert();

    ~GLProgram() override;

    // Compiles, binds the standard attributes, links and fetches the built-in uniforms in one step;
    // null (and a log line with the GLSL info log) on failure.
    static GLProgram* createWithSources(const char* vertexSource, const char* fragmentSource);

    bool init() { return true; }
    // Compiles both shaders and attaches them; call bindAttribLocation, link and updateUniforms next
    // (or use initWithSourcesAndLink).
    bool initWithSources(const char* vertexSource, const char* fragmentSource);
    bool initWithSourcesAndLink(const char* vertexSource, const char* fragmentSource);
    void bindAttribLocation(const char* name, GLuint index);
    // Binds the three standard attributes.
    void bindStandardAttributes();
    bool link();
    // Looks up the built-in uniforms (after link).
    void updateUniforms();

    // Makes the program current (through the state cache).
    void use();
    // Sets u_MVPMatrix to projection * model-view, where the projection is the renderer's current
    // one. The first form takes the model-view from the top of the matrix stack.
    void setUniformsForBuiltins();
    void setUniformsForBuiltins(const AffineTransform& modelView);
    void setUniformMVP(const Matrix44& mvp);

    GLint getUniformLocation(const char* name) const;
    GLint getAttribLocation(const char* name) const;
    void setUniform1i(GLint location, GLint value);
    void setUniform1f(GLint location, GLfloat value);
    void setUniform2f(GLint location, GLfloat a, GLfloat b);
    void setUniform3f(GLint location, GLfloat a, GLfloat b, GLfloat c);
    void setUniform4f(GLint location, GLfloat a, GLfloat b, GLfloat c, GLfloat d);
    void setUniformMatrix4fv(GLint location, const GLfloat* matrix);

    GLuint getProgram() const { return m_program; }
    // After the GL context was lost: forget the names and rebuild from the kept sources.
    bool reload();
    // Successful links so far: a holder of uniform locations looks them up again when this changes.
    unsigned getLinkCount() const { return m_linkCount; }
    const std::string& getLog() const { return m_log; }

private:
    bool compile(GLuint* shader, GLenum type, const std::string& source);
    void destroy();

    GLuint m_program = 0;
    GLuint m_vertShader = 0;
    GLuint m_fragShader = 0;
    GLint m_uniformMVP = -1;
    GLint m_uniformTexture = -1;
    std::string m_vertSource;
    std::string m_fragSource;
    std::string m_log;
    bool m_standardAttributes = false;
    unsigned m_linkCount = 0;
};

}  // namespace eng
