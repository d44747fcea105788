/*
 * Reads the system clock and splits it into local hours, minutes and seconds, answering nothing if
 * either step fails.
 */
#include "objects3d/WallClock.h"

#include <ctime>

namespace gd {

std::optional<WallTime> LocalWallTime() {
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return std::nullopt;
  std::tm local{};
  if (!localtime_r(&now, &local)) return std::nullopt;
  return WallTime{local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace gd
