#pragma once
// Process-wide map from a name to a texture, consulted first whenever an atlas page's texture is
// looked up (so a page named after a registered texture shows that texture, whatever file it names).
//
// The registry holds no reference: whoever registers a texture keeps it alive until it removes it.
// Locked, because atlas pages are built on the preloader's worker thread too.
#include <map>
#include <mutex>
#include <string>

#include "engine/base/Ref.h"

namespace eng {
class Texture2D;
}

namespace skel {

class NamedTextureRegistry {
public:
    static NamedTextureRegistry& instance();

    // An existing name keeps its texture (false then). Null textures are refused.
    bool add(const std::string& name, eng::Texture2D* texture);
    eng::Texture2D* get(const std::string& name) const;
    // The same look-up with the texture retained under the lock, for threads other than the owner's.
    eng::RefPtr<eng::Texture2D> retain(const std::string& name) const;
    void remove(const std::string& name);
    void clear();
    size_t size() const;

private:
    NamedTextureRegistry() = default;

    mutable std::mutex m_mutex;
    std::map<std::string, eng::Texture2D*> m_textures;
};

}  // namespace skel
