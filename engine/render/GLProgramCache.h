#pragma once
// The engine's standard programs under fixed keys, plus any program code adds. Game thread only.
#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/render/GLProgram.h"

namespace eng {

class GLProgramCache {
public:
    // Textured quads tinted by the vertex colour (sprites, labels, render-texture sprites).
    static constexpr const char* kPositionTextureColor = "ShaderPositionTextureColor";
    // The same, discarding fragments whose alpha is not above u_alphaValue.
    static constexpr const char* kPositionTextureColorAlphaTest = "ShaderPositionTextureColorAlphaTest";
    // Untextured, vertex colour only (colour layers, fades, debug shapes).
    static constexpr const char* kPositionColor = "ShaderPositionColor";
    // Untextured with one colour uniform u_color (outlines, primitives).
    static constexpr const char* kPositionUColor = "ShaderPositionUColor";
    // Texture alpha only, colour from the vertex (alpha-mask glyph textures, particles' soft dots).
    static constexpr const char* kPositionTextureA8Color = "ShaderPositionTextureA8Color";

    static GLProgramCache* getInstance();
    static void destroyInstance();

    // Builds the standard programs when missing (called by the renderer on first use).
    void loadDefaultPrograms();
    // After the GL context was recreated: rebuilds every program from its sources (the objects stay).
    void reloadDefaultPrograms();

    GLProgram* programForKey(const std::string& key);
    void addProgram(GLProgram* program, const std::string& key);
    void removeAllPrograms();

private:
    GLProgramCache() = default;
    std::map<std::string, RefPtr<GLProgram>> m_programs;
};

}  // namespace eng
