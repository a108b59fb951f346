#pragma once
// Developer routes to components no scene opens, for the runners (`open NAME`):
// "survey-gender", "survey-age-pink", "survey-age-green" show the player survey over the running scene;
// "json:FILE" shows a JSON layout in a modal dialog that a tap outside closes (to try scroll, list and
// page views); "parents-gate [N]" opens the parents' gate with tag 1 and text "demo" (N, 2 … 4, sets
// the taps it asks for), whose pass logs "open: parents-gate passed 1 demo"; "toolkit-gallery" shows the
// tiled nodes and the shader sprites. The opener logs what happens ("open: survey-gender answered"); an unknown name, a
// missing scene or a layout that does not build is logged too. False when nothing opened.
#include <string>

namespace hospital {

bool openDeveloperRoute(const std::string& name);

}  // namespace hospital
