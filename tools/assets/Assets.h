#pragma once
// The pictures our generators paint, one function each. Each is deterministic:
// the same program paints the same pixels on every run.

#include <cstdint>
#include <vector>

#include "tools/assets/Canvas.h"

namespace gd::assets {

// A picture of several frames, each shown for its number of seconds.
struct Animation {
  std::vector<Image> frames;
  std::vector<float> seconds;  // one per frame
};

// The default background: an evening lake among mountains, 1024×768.
Image PaintLandscape();
// A moonlit lake with a village on the far shore, 1024×768: the background
// for rain and lightning.
Image PaintNight();
// A falling rain drop sprite: a thin soft streak on transparency, 16×64.
Image PaintRaindrop();
// The settings dialog's banner: the player's name over a dusk sky, 375×57.
Image PaintBanner();
// The application icon: a rounded tile of dusk sky with a bright star,
// size × size with alpha (the desktop's menus and file managers show it).
Image PaintAppIcon(int size);
// The tray icon: the application icon at 64×64.
Image PaintTrayIcon();

// Sprite pictures, all on transparency. Sheets lay their frames side by side.
// A gull-like bird flying right: 8 wing-beat frames of 128×128, 1024×128.
Image PaintBirdSheet();
// A bat seen from the front: 8 wing-beat frames of 128×128, 1024×128.
Image PaintBatSheet();
// A four-rayed star of light with a soft glow, 64×64.
Image PaintStar();
// A soft puff of fog, 128×128.
Image PaintFogPuff();
// A forked lightning bolt from top to bottom, 128×512.
Image PaintLightningBolt();
// Electric discharges around a glowing centre: 4 frames of 128×128, 512×128.
Image PaintDischargeSheet();
// A goldfish swimming right, 128×64.
Image PaintFish();
// A sheet ghost looking right, 128×128.
Image PaintGhost();
// A flower on its stem, its foot at the middle of the bottom edge, 128×256.
Image PaintFlower();
// A tuft of grass blades standing on the bottom edge, 64×128.
Image PaintGrass();
// A burning candle in a dish: 8 frames of 64×128 with flickering frame times.
Animation PaintCandle();

// The falling-code glyph sheet: 16 glyphs in one column, white on
// transparency, 64×896 (rows of 64×56).
Image PaintGlyphSheet();
// The lake's ripple map: slopes of small waves as signed (du, dv), 256×256,
// the bytes of a DDS file of V8U8 texels.
std::vector<uint8_t> PaintRipplesDds();
// The glass ball's gleam over its upper left, 512×512 on transparency.
Image PaintBallHighlight();
// The glass ball's rim light along its lower right, 512×512 on transparency.
Image PaintBallRimLight();
// The brass stand the glass ball rests in, 512×208 on transparency.
Image PaintBallStand();
// Pictures the screen effects read (their channels hold data), 256×256,
// tiling in both directions unless said otherwise.
// The fire's flame pattern: flames standing across the middle of the band.
Image PaintFlamePattern();
// The fire's noise.
Image PaintFireNoise();
// The heat haze's bump map: slopes across (red) and down (green), 0.5 flat.
Image PaintHazeBump();
// The water's bump map, finer than the haze's.
Image PaintWaterBump();
// Where the default background's lake is (white), 256×192, not tiling.
Image PaintLakeMask();
// A fireplace in a dark room, its opening across the middle of the lower
// part of the picture, 1024×768: the background of the flame layer.
Image PaintFireplace();
// Under the sea: light from above, sand, rocks and weed, 1024×768.
Image PaintUnderwater();

}  // namespace gd::assets
