#pragma once
// The toolkit's drawing nodes that no scene uses, side by side with captions, for a look in the
// runners (`open toolkit-gallery`): a tiled layer, a repeating sprite, the eight shader sprites over a
// patient picture with a four-colour mask, and the two subtracting blend equations over a light panel.
#include "engine/scene/Layer.h"

namespace hospital {

// A window-sized layer (autoreleased) holding the gallery.
eng::Layer* createToolkitGallery();

}  // namespace hospital
