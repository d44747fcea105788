#pragma once
// Sound levels: the player's level in hundredths of a decibel (0 is full
// level, -10000 is silence) from the Sound Volume and Mute settings, and the
// linear volume GStreamer applies for a level.

#include <cstdint>

namespace gd {

inline constexpr int32_t kSilentLevel = -10000;

// -10000 when muted; otherwise (volume - 100) x 100 x 0.4 in single precision,
// truncated toward zero: 100 gives 0, 50 gives -2000, 0 gives -4000. Volumes
// outside 0..100 (a hand-edited setting) give levels kept within -10000..0.
int32_t SoundLevel(int32_t volume, bool mute);

// 10^(level / 2000), the amplitude factor of a level in hundredths of a
// decibel; -10000 and below are silence (0), 0 and above full level (1).
double LinearVolume(int32_t level);

}  // namespace gd
