#pragma once
// The pictures our generators paint, one function each. Each is deterministic:
// the same program paints the same pixels on every run.

#include "tools/assets/Canvas.h"

namespace gd::assets {

// The default background: an evening lake among mountains, 1024×768.
Image PaintLandscape();
// A moonlit lake with a village on the far shore, 1024×768: the background
// for rain and lightning.
Image PaintNight();
// A falling rain drop sprite: a thin soft streak on transparency, 16×64.
Image PaintRaindrop();

}  // namespace gd::assets
