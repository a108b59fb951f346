#pragma once
// The glue that gives atlas pages their engine textures.
//
// For a page path: the texture registered under that name in NamedTextureRegistry, else the texture
// cache's texture for the path. On the thread that installed the loader (the game thread) a missing
// picture is loaded through the cache; on any other thread (the preloader's worker) the cache is only
// searched, never asked to make a texture, because textures are GL objects. The page retains the
// texture and takes its pixel size; the page's filter and repeat are not applied to the shared texture.
namespace skel {

// Installs the engine's loader unless a loader is installed already; the installing thread is the one
// allowed to load pictures. Call it on the game thread at start, before any worker builds an atlas;
// the skeleton node's create functions call it too.
void installEngineTextureLoader();

}  // namespace skel
