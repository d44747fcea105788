// glimmerdeck-assets NAME OUTPUT: paints the named asset and writes it to
// OUTPUT, as JPEG when it ends in .jpg/.jpeg and as PNG (with alpha) when it
// ends in .png. An animation is written as the library's animated picture
// when OUTPUT ends in .frames, and as a PNG of its frames side by side when it
// ends in .png. A mesh is written as .x text when OUTPUT ends in .x.
// A picture painted at any size takes the size as a third argument:
// `glimmerdeck-assets app-icon icon-48.png 48`.
// `glimmerdeck-assets --list` prints the names. The resource
// library's build runs this once per picture it carries.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <fstream>
#include <vector>

#include "tools/assets/AnimationFile.h"
#include "tools/assets/Assets.h"
#include "tools/assets/Encode.h"
#include "tools/assets/Models.h"
#include "tools/assets/Objects3dAssets.h"

namespace {

using gd::assets::Animation;
using gd::assets::Image;

struct Asset {
  std::string_view name;
  std::string_view summary;
  Image (*paint)() = nullptr;        // a still picture, or
  Animation (*animate)() = nullptr;  // a picture of several frames, or
  std::vector<uint8_t> (*file)() = nullptr;  // a file written as it comes (.dds)
  gd::assets::Model (*model)() = nullptr;    // a mesh, written as .x text, or
  Image (*paintSized)(int size) = nullptr;   // a still picture of the size asked for
};

// Sizes a picture painted at any size may be asked for, in pixels.
constexpr int kMinSize = 8, kMaxSize = 1024;

// Every asset the generator knows; a new picture is one more row.
constexpr Asset kAssets[] = {
    {"landscape", "evening lake among mountains, 1024x768 (default background)",
     gd::assets::PaintLandscape},
    {"night", "moonlit lake with a far village, 1024x768 (rain and lightning)",
     gd::assets::PaintNight},
    {"raindrop", "rain drop sprite, 16x64 with alpha", gd::assets::PaintRaindrop},
    {"banner", "settings dialog banner, 375x57", gd::assets::PaintBanner},
    {"tray-icon", "tray icon, 64x64 with alpha", gd::assets::PaintTrayIcon},
    {"app-icon", "application icon, SIZExSIZE with alpha (give SIZE)", nullptr, nullptr, nullptr, nullptr,
     gd::assets::PaintAppIcon},
    {"bird", "bird flying right, sheet of 8 frames of 128x128", gd::assets::PaintBirdSheet},
    {"bat", "bat from the front, sheet of 8 frames of 128x128", gd::assets::PaintBatSheet},
    {"star", "four-rayed star of light, 64x64", gd::assets::PaintStar},
    {"fog", "soft fog puff, 128x128", gd::assets::PaintFogPuff},
    {"lightning", "forked lightning bolt, 128x512", gd::assets::PaintLightningBolt},
    {"discharge", "electric discharges, sheet of 4 frames of 128x128", gd::assets::PaintDischargeSheet},
    {"fish", "goldfish swimming right, 128x64", gd::assets::PaintFish},
    {"ghost", "sheet ghost looking right, 128x128", gd::assets::PaintGhost},
    {"flower", "flower on its stem, 128x256", gd::assets::PaintFlower},
    {"grass", "tuft of grass blades, 64x128", gd::assets::PaintGrass},
    {"glyphs", "falling-code glyph sheet, 16 glyphs in a column, 64x896", gd::assets::PaintGlyphSheet},
    {"ball-highlight", "glass ball gleam, 512x512 with alpha", gd::assets::PaintBallHighlight},
    {"ball-rim", "glass ball rim light, 512x512 with alpha", gd::assets::PaintBallRimLight},
    {"ball-stand", "brass stand of the glass ball, 512x208 with alpha", gd::assets::PaintBallStand},
    {"ripples", "lake ripple map, signed du/dv, 256x256 (.dds)", nullptr, nullptr, gd::assets::PaintRipplesDds},
    {"candle", "burning candle in a dish, 8 frames of 64x128 with frame times (.frames)", nullptr,
     gd::assets::PaintCandle},
    {"butterfly-body-skin", "butterfly body skin, 64x128", gd::assets::PaintButterflyBody},
    {"butterfly-wing", "monarch-like butterfly wing, 256x256 with alpha", gd::assets::PaintButterflyWing},
    {"clock-face", "round clock face, 512x512 with alpha", gd::assets::PaintClockFace},
    {"clock-hands", "clock hand needle, 32x256 with alpha", gd::assets::PaintClockHands},
    {"leaf", "maple leaf in autumn colours, 128x128 with alpha", gd::assets::PaintLeaf},
    {"autumn", "town square with a clock tower in autumn, 1024x768", gd::assets::PaintAutumn},
    {"butterfly-body-mesh", "butterfly body mesh (.x)", nullptr, nullptr, nullptr, gd::assets::ButterflyBody},
    {"butterfly-wing-mesh", "butterfly wing mesh (.x)", nullptr, nullptr, nullptr, gd::assets::ButterflyWing},
    {"clock-mesh", "clock face and hands mesh, 100 units across (.x)", nullptr, nullptr, nullptr, gd::assets::ClockFace},
    {"leaf-mesh", "bent leaf mesh (.x)", nullptr, nullptr, nullptr, gd::assets::Leaf},
    {"flame-pattern", "fire effect's flame pattern, 256x256 data", gd::assets::PaintFlamePattern},
    {"fire-noise", "fire effect's noise, 256x256 data, tiling", gd::assets::PaintFireNoise},
    {"haze-bump", "heat haze bump map, 256x256 slopes, tiling", gd::assets::PaintHazeBump},
    {"water-bump", "water effect's bump map, 256x256 slopes, tiling", gd::assets::PaintWaterBump},
    {"lake-mask", "mask of the default background's lake, 256x192", gd::assets::PaintLakeMask},
    {"fireplace", "fireplace in a dark room, 1024x768 (flame layer)", gd::assets::PaintFireplace},
    {"underwater", "under the sea with sand, rocks and weed, 1024x768", gd::assets::PaintUnderwater},
};

// Replaces whatever the file held. Binary mode keeps the bytes exactly as given, which matters for
// .dds and .frames data and also keeps line ends in .x text unchanged. The error text is set only
// on failure.
bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) error = "cannot write " + path.string();
  return bool(out);
}

// Shared by still pictures and frame strips.
constexpr int kJpegQuality = 90;

int Usage() {
  std::fprintf(
      stderr,
      "usage: glimmerdeck-assets NAME OUTPUT.{jpg,png,frames,dds,x} [SIZE]\n       glimmerdeck-assets --list\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--list") {
    for (const Asset& asset : kAssets)
      std::printf("%-12.*s %.*s\n", int(asset.name.size()), asset.name.data(),
                  int(asset.summary.size()), asset.summary.data());
    return 0;
  }
  if (argc != 3 && argc != 4) return Usage();
  const std::string_view name = argv[1];
  const std::filesystem::path output = argv[2];

  const Asset* found = nullptr;
  for (const Asset& asset : kAssets)
    if (asset.name == name) found = &asset;
  if (!found) {
    std::fprintf(stderr, "glimmerdeck-assets: no asset named '%s' (see --list)\n", argv[1]);
    return 2;
  }
  if ((argc == 4) != (found->paintSized != nullptr)) {
    std::fprintf(stderr, "glimmerdeck-assets: '%s' %s\n", argv[1],
                 found->paintSized ? "needs a SIZE" : "has a size of its own; give no SIZE");
    return 2;
  }
  int size = 0;
  if (found->paintSized) {
    char* end = nullptr;
    const long asked = std::strtol(argv[3], &end, 10);
    if (*end != '\0' || asked < kMinSize || asked > kMaxSize) {
      std::fprintf(stderr, "glimmerdeck-assets: SIZE must be a whole number of pixels from %d to %d\n",
                   kMinSize, kMaxSize);
      return 2;
    }
    size = int(asked);
  }

  const std::string extension = output.extension().string();
  std::string error;
  if (found->file) {
    if (extension != ".dds") return Usage();
    if (!WriteFile(output, found->file(), error)) {
      std::fprintf(stderr, "glimmerdeck-assets: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  const bool jpeg = extension == ".jpg" || extension == ".jpeg";
  const bool frames = extension == ".frames";
  if (found->model || extension == ".x") {
    if (!found->model || extension != ".x") {
      std::fprintf(stderr, "glimmerdeck-assets: meshes are written as .x and only meshes are\n");
      return 2;
    }
    const std::string text = gd::assets::ToXText(found->model(), std::string(name));
    std::string error;
    if (!WriteFile(output, std::vector<uint8_t>(text.begin(), text.end()), error)) {
      std::fprintf(stderr, "glimmerdeck-assets: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (!jpeg && !frames && extension != ".png") return Usage();
  if (frames && !found->animate) {
    std::fprintf(stderr, "glimmerdeck-assets: '%s' is a still picture, not an animation\n", argv[1]);
    return 2;
  }

  bool ok = false;
  if (found->animate) {
    const Animation animation = found->animate();
    ok = frames ? WriteFile(output, gd::assets::EncodeAnimation(animation, std::string(name)), error)
         : jpeg ? gd::assets::WriteJpeg(gd::assets::FrameStrip(animation), output, kJpegQuality, error)
                : gd::assets::WritePng(gd::assets::FrameStrip(animation), output, error);
  } else {
    const Image image = found->paintSized ? found->paintSized(size) : found->paint();
    ok = jpeg ? gd::assets::WriteJpeg(image, output, kJpegQuality, error)
              : gd::assets::WritePng(image, output, error);
  }
  if (!ok) {
    std::fprintf(stderr, "glimmerdeck-assets: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
