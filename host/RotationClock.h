#pragma once
// The scene rotation's clock: it calls back once the period has passed
// while the player plays. Time paused does not count.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

namespace gd {

class RotationClock {
 public:
  // A minute is one, unless the tests ask for a shorter one through
  // GLIMMERDECK_TEST_MINUTE_MS (milliseconds).
  explicit RotationClock(std::function<void()> due);
  ~RotationClock();
  RotationClock(const RotationClock&) = delete;
  RotationClock& operator=(const RotationClock&) = delete;

  // The period counts anew from now: `minutes` of playing (0: never; at
  // most kMaxRotationMinutes), from when the player plays again if `held`.
  void Restart(int32_t minutes, bool held);
  // The player pauses (true) or plays again: what is left of the period waits.
  void Hold(bool held);

 private:
  std::unique_ptr<QTimer> timer_;
  std::chrono::milliseconds left_{0};  // while held
  std::chrono::milliseconds minute_;
};

}  // namespace gd
