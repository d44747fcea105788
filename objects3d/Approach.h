#pragma once
// Approach: a value that moves towards a target at a constant rate per
// second, used by the butterfly's flight model for its heading, bank, climb
// and speed.

namespace gd {

struct Approach {
  float value = 0;
  float target = 0;
  float rate = 0;

  // A new target; a non-zero rate replaces the rate's size. The rate's sign
  // then points from the value towards the target.
  void SetTarget(float newTarget, float newRate) {
    if (newRate != 0) rate = newRate;
    target = newTarget;
    const float size = rate < 0 ? -rate : rate;
    rate = newTarget > value ? size : -size;
  }

  // Moves the value by dt × rate, stopping at the target.
  void StepApproach(float dt) {
    if (value == target) return;
    value = value + dt * rate;
    if ((rate > 0 && value > target) || (rate < 0 && value < target)) value = target;
  }
};

}  // namespace gd
