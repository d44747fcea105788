#pragma once
// Telling double clicks from X button presses, which carry only a time: a
// press is the second of a double click when it comes with the same button
// within the interval of the first and near it. The third press starts over.

#include <cstdint>
#include <cstdlib>

namespace gd {

class DoubleClick {
 public:
  static constexpr unsigned long kIntervalMs = 400;
  static constexpr int kDistance = 4;  // pixels, each way

  // True when this press completes a double click.
  bool Press(int x, int y, int button, unsigned long timeMs) {
    const bool second = pending_ && button == button_ &&
                        // X times are 32-bit milliseconds that wrap around.
                        static_cast<uint32_t>(timeMs - time_) <= kIntervalMs &&
                        std::abs(x - x_) <= kDistance && std::abs(y - y_) <= kDistance;
    pending_ = !second;
    x_ = x, y_ = y, button_ = button, time_ = timeMs;
    return second;
  }

 private:
  bool pending_ = false;
  int x_ = 0, y_ = 0, button_ = 0;
  unsigned long time_ = 0;
};

}  // namespace gd
