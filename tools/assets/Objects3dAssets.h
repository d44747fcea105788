#pragma once
// The pictures of the 3D objects and of the demo's autumn slide. Each is
// deterministic: the same program paints the same pixels on every run.

#include "tools/assets/Canvas.h"

namespace gd::assets {

// The butterfly body's skin, wrapped round the body: u around, v from the
// head (top) to the tail; 64×128.
Image PaintButterflyBody();
// A butterfly wing on transparency: the root at the left edge, the tip at
// the right, the front at the top: an orange forewing and hindwing with
// black veins and a black border with white spots; 256×256.
Image PaintButterflyWing();
// A round clock face on transparency: ivory dial, brass rim, minute ticks
// and hour bars; 512×512.
Image PaintClockFace();
// The clock hands' picture: a dark needle pointing up, its pivot five
// sixths of the way down; 32×256.
Image PaintClockHands();
// A maple leaf on transparency in autumn colours, its stem at the bottom; 128×128.
Image PaintLeaf();
// An autumn square at dusk: a stone clock tower among golden trees, leaves
// on the cobbles; 1024×768. The tower's clock recess is centred at (704, 262),
// 120 pixels across.
Image PaintAutumn();

}  // namespace gd::assets
