/*
 * Keeps plain texture pointers in a map, with one mutex held through each operation on it.
 */
#include "skeleton/NamedTextureRegistry.h"

#include "engine/render/Texture2D.h"

namespace skel {

NamedTextureRegistry& NamedTextureRegistry::instance() {
    static NamedTextureRegistry registry;
    return registry;
}

bool NamedTextureRegistry::add(const std::string& name, eng::Texture2D* texture) {
    if (!texture) return false;
    std::lock_guard lock(m_mutex);
    // emplace() leaves an existing entry alone, so giving a name another texture takes a remove()
    // first.
    return m_textures.emplace(name, texture).second;
}

eng::Texture2D* NamedTextureRegistry::get(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_textures.find(name);
    // The lock ends with the call; nothing here keeps the returned texture alive afterwards.
    return it == m_textures.end() ? nullptr : it->second;
}

eng::RefPtr<eng::Texture2D> NamedTextureRegistry::retain(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_textures.find(name);
    // The reference is taken under the lock, so remove() on another thread cannot complete between
    // look-up and retain.
    return it == m_textures.end() ? eng::RefPtr<eng::Texture2D>() : eng::RefPtr<eng::Texture2D>(it->second);
}

void NamedTextureRegistry::remove(const std::string& name) {
    std::lock_guard lock(m_mutex);
    m_textures.erase(name);
}

void NamedTextureRegistry::clear() {
    std::lock_guard lock(m_mutex);
    m_textures.clear();
}

size_t NamedTextureRegistry::size() const {
    std::lock_guard lock(m_mutex);
    return m_textures.size();
}

}  // namespace skel
