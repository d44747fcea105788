#pragma once
// Writes a painted picture to a file: JPEG through libjpeg-turbo, PNG (with
// alpha) through stb. Colour is converted from linear light to sRGB with a
// little fixed dither, so smooth gradients such as the sky do not band.

#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/assets/Canvas.h"

namespace gd::assets {

bool WriteJpeg(const Image& image, const std::filesystem::path& path, int quality,
               std::string& error);
bool WritePng(const Image& image, const std::filesystem::path& path, std::string& error);
// The PNG file's bytes (with alpha).
std::vector<uint8_t> EncodePng(const Image& image);

}  // namespace gd::assets
