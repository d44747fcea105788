// glimmerdeck-assets NAME OUTPUT: paints the named asset and writes it to
// OUTPUT, as JPEG when it ends in .jpg/.jpeg and as PNG (with alpha) when it
// ends in .png. `glimmerdeck-assets --list` prints the names. The resource
// library's build runs this once per picture it carries.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "tools/assets/Assets.h"
#include "tools/assets/Encode.h"

namespace {

using gd::assets::Image;

struct Asset {
  std::string_view name;
  std::string_view summary;
  Image (*paint)();
};

// Every asset the generator knows; a new picture is one more row.
constexpr Asset kAssets[] = {
    {"landscape", "evening lake among mountains, 1024x768 (default background)",
     gd::assets::PaintLandscape},
    {"night", "moonlit lake with a far village, 1024x768 (rain and lightning)",
     gd::assets::PaintNight},
    {"raindrop", "rain drop sprite, 16x64 with alpha", gd::assets::PaintRaindrop},
};

constexpr int kJpegQuality = 90;

int Usage() {
  std::fprintf(
      stderr,
      "usage: glimmerdeck-assets NAME OUTPUT.{jpg,png}\n       glimmerdeck-assets --list\n");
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
  if (argc != 3) return Usage();
  const std::string_view name = argv[1];
  const std::filesystem::path output = argv[2];

  const Asset* found = nullptr;
  for (const Asset& asset : kAssets)
    if (asset.name == name) found = &asset;
  if (!found) {
    std::fprintf(stderr, "glimmerdeck-assets: no asset named '%s' (see --list)\n", argv[1]);
    return 2;
  }

  const std::string extension = output.extension().string();
  const bool jpeg = extension == ".jpg" || extension == ".jpeg";
  if (!jpeg && extension != ".png") return Usage();

  const Image image = found->paint();
  std::string error;
  const bool ok = jpeg ? gd::assets::WriteJpeg(image, output, kJpegQuality, error)
                       : gd::assets::WritePng(image, output, error);
  if (!ok) {
    std::fprintf(stderr, "glimmerdeck-assets: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
