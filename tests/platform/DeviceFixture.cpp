/*
 * Compares two colours channel by channel for the pixel tests and fails at the first channel that
 * differs by more than the tolerance, with both colours in the message.
 */
#include "tests/platform/DeviceFixture.h"

#include <cstdio>
#include <cstdlib>

namespace gd {

::testing::AssertionResult ColourNear(D3DCOLOR actual, D3DCOLOR expected, int tolerance, bool alpha) {
  // Alpha sits in the top byte, so stopping at 24 leaves it out.
  for (int shift = 0; shift < (alpha ? 32 : 24); shift += 8) {
    const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance) {
      char text[96];
      std::snprintf(text, sizeof text, "0x%08X is not within %d of 0x%08X", actual, tolerance, expected);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace gd
