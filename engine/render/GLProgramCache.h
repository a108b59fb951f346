#pragma once
// The engine's standard programs under fixed keys, plus any program code adds. Game thread only.
#include <map>
#include <set>
#include <string>
#include <string_view>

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

    // Builds every standard program that is missing (programForKey builds just the one asked for).
    void loadDefaultPrograms();
    // After the GL context was recreated: rebuilds every program from its sources (the objects stay).
    void reloadDefaultPrograms();

    // A string view, so the per-sprite look-up of a draw builds no string.
    GLProgram* programForKey(std::string_view key);
    void addProgram(GLProgram* program, const std::string& key);
    void removeAllPrograms();

    // A program owned elsewhere (a sprite's own) that is rebuilt with the cached ones after a lost
    // context. Not retained: a program leaves the list when it is destroyed.
    void addOwnedProgram(GLProgram* program);
    static void forgetOwnedProgram(GLProgram* program);
    size_t getOwnedProgramCount() const { return m_owned.size(); }

private:
    GLProgramCache() = default;
    // Before the cached programs: their destructors still reach it while the cache is destroyed.
    std::set<GLProgram*> m_owned;
    std::map<std::string, RefPtr<GLProgram>, std::less<>> m_programs;
};

}  // namespace eng
