// Sound levels from the settings, and the linear volume they become.

#include "platform/sound/SoundVolume.h"

#include <gtest/gtest.h>

#include <climits>

namespace gd {
namespace {

// Pins the two steps from the settings to a gain: SoundLevel makes a level of volume and mute, and
// LinearVolume makes a factor from 0 to 1 of a level.
TEST(SoundVolumeTest, LevelFromTheVolumeAndMuteSettings) {
  struct Case {
    int32_t volume;
    bool mute;
    int32_t level;
  };
  for (const Case& c : {
           // Unmuted levels follow (volume - 100) × 40, so 33 gives -2680; -300 would give -16000
           // and is held at -10000.
           Case{100, false, 0},
           Case{50, false, -2000},
           Case{0, false, -4000},
           Case{1, false, -3960},
           Case{99, false, -40},
           Case{33, false, -2680},
           Case{100, true, -10000},
           Case{0, true, -10000},
           // Settings edited by hand stay within the levels there are.
           Case{250, false, 0},
           Case{-300, false, -10000},
           Case{INT32_MAX, false, 0},
           Case{INT32_MIN, false, -10000},
       }) {
    EXPECT_EQ(SoundLevel(c.volume, c.mute), c.level) << c.volume << (c.mute ? " muted" : "");
  }
}

TEST(SoundVolumeTest, LinearVolumeOfALevel) {
  struct Case {
    int32_t level;
    double linear;
  };
  for (const Case& c : {
           // Between the limits the factor is 10^(level / 2000): -600 gives 10^-0.3.
           Case{0, 1.0},
           Case{-2000, 0.1},
           Case{-4000, 0.01},
           Case{-600, 0.50118723},
           Case{-9999, 1.0011519e-5},
           Case{-10000, 0.0},  // silence, not 10^-5
           Case{-20000, 0.0},
           Case{400, 1.0},
       }) {
    // The tolerance is relative, so silence must be exactly 0.
    EXPECT_NEAR(LinearVolume(c.level), c.linear, c.linear * 1e-6) << c.level;
  }
}

}  // namespace
}  // namespace gd
