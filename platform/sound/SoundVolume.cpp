#include "platform/sound/SoundVolume.h"

#include <algorithm>
#include <cmath>

namespace gd {

int32_t SoundLevel(int32_t volume, bool mute) {
  if (mute) return kSilentLevel;
  // The product is formed in single precision as the level has always been;
  // within 0..100 it is exact before the multiplication by 0.4f.
  const float level = static_cast<float>(static_cast<int64_t>(volume) - 100) * 100.0f * 0.4f;
  return static_cast<int32_t>(std::clamp(level, static_cast<float>(kSilentLevel), 0.0f));
}

double LinearVolume(int32_t level) {
  if (level <= kSilentLevel) return 0.0;
  if (level >= 0) return 1.0;
  return std::pow(10.0, static_cast<double>(level) / 2000.0);
}

}  // namespace gd
