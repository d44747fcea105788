#pragma once
// The time of day a clock shows: the computer's local time, or whatever a
// replacement source answers (tests set fixed times).

#include <functional>
#include <optional>

namespace gd {

struct WallTime {
  int hours = 0;    // 0…23
  int minutes = 0;  // 0…59
  int seconds = 0;  // 0…60 (a leap second)
};

// Answers the time of day, or nothing when it cannot be read.
using ClockSource = std::function<std::optional<WallTime>()>;

// The computer's local time of day.
std::optional<WallTime> LocalWallTime();

}  // namespace gd
