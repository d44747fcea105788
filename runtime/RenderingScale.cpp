/*
 * Turns a percentage of pixels into a back-buffer size and recognises software renderers by name,
 * ignoring case.
 */
#include "runtime/RenderingScale.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace gd {

std::pair<unsigned, unsigned> ScaledSize(unsigned width, unsigned height, int percent) {
  if (percent >= 100) return {width, height};
  // The square root spreads the share over both sides: 50 % gives 0.7071, so 1920 × 1080 becomes
  // 1358 × 764.
  const double axis = std::sqrt(std::max(percent, 1) / 100.0);
  const auto side = [axis](unsigned length) {
    const auto scaled = static_cast<unsigned>(std::lround(length * axis));
    // A side of 0 stays 0.
    return std::clamp(scaled, std::min(length, 1u), length);
  };
  return {side(width), side(height)};
}

bool IsSoftwareRenderer(std::string_view rendererName) {
  std::string name(rendererName);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  for (const char* software : {"llvmpipe", "softpipe", "swrast"}) {
    if (name.find(software) != std::string::npos) return true;
  }
  return false;
}

}  // namespace gd
