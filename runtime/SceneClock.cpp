/*
 * Rebases play time by moving its origin.
 */
#include "runtime/SceneClock.h"

#include <cmath>

namespace gd {

float SceneClock::Rebase(double frameTime) {
  const double since = frameTime - origin_;
  if (!(since >= kRebaseAt)) return 0;
  // At 5000 s the shift is 3072, leaving 1928.
  const double shift = (std::floor(since / kStep) - 1) * kStep;
  origin_ += shift;
  return static_cast<float>(shift);
}

}  // namespace gd
