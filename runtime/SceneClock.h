#pragma once
// SceneClock: turns the framework's frame time (seconds as a double, as large
// as the uptime) into the play time the scene takes, a float. A float of the
// uptime itself would lose its fractions as the days go by (after a week it
// moves in steps of 1/16 s); the play time is counted from an origin that
// moves on in whole steps, so it always stays below kRebaseAt seconds and
// exact to a tenth of a millisecond. When the origin moves, the scene is
// told (DS_SlideShow_Light::RebaseTime) so the play times it keeps move with
// it; its clocks, which count elapsed time, go on untouched.

namespace gd {

class SceneClock {
 public:
  // The play time stays below this, once it has passed it the first time.
  static constexpr double kRebaseAt = 2048;
  // The origin moves by whole multiples of this (exact as a float).
  static constexpr double kStep = 1024;

  // Moves the origin on when the play time of `frameTime` would reach
  // kRebaseAt, leaving it between kStep and kRebaseAt. Returns how many
  // seconds the origin moved (0: it stayed).
  float Rebase(double frameTime);
  // The play time of `frameTime` from the current origin.
  float PlayTime(double frameTime) const { return static_cast<float>(frameTime - origin_); }

 private:
  double origin_ = 0;  // the frame time whose play time is 0
};

}  // namespace gd
