#pragma once
// Chooses the rendering scale by itself where drawing costs the processor:
// the largest scale whose frames fit the frame timer's pace.
//
// It is told how long each drawn frame took (frames left out because the
// picture stood still say nothing about the cost) and judges them in windows
// of frames. A window whose frames took longer on average than the pace
// allows steps down one scale at once. Stepping up is careful: the cost at
// the next larger scale, taken as the cost now times the ratio of pixels,
// must fit with room to spare for several windows in a row, and every step
// down doubles how many that takes, so the scale never swings back and
// forth every few seconds.
//
// Frames drawn only where they changed cost what their damage costs, and the
// times it is told count that. A window that draws much more of the screen
// than the windows before it (a fade, a new slide) is a passing change, not
// what the slide costs: when it steps down, the wait to step up again stays
// as it was, so a slide with little damage is back at its scale soon after.

#include <cstddef>

namespace gd {

class ScaleGovernor {
 public:
  struct Tuning {
    int windowFrames = 30;      // frames judged together
    int settleFrames = 3;       // frames after a change that are not counted (the reset's own cost)
    double stepDownLoad = 0.9;  // mean frame time over the pace above which the scale steps down
    double stepUpLoad = 0.6;    // the larger scale's expected load must stay below this
    int stepUpWindows = 5;      // good windows in a row before stepping up at first
    int maxStepUpWindows = 160;  // the most that repeated step downs can make it
    double passingChange = 0.3;  // a window's share of the screen drawn this far above the steady one's
  };

  // `paceSeconds`: the time between two frames of the frame timer.
  explicit ScaleGovernor(double paceSeconds) : ScaleGovernor(paceSeconds, Tuning{}) {}
  ScaleGovernor(double paceSeconds, Tuning tuning);

  // The scale in force, in percent of the screen's pixels.
  int Scale() const;
  // A drawn frame took `seconds` and drew `damageShare` of the screen (1:
  // all of it). True when the scale changed.
  bool FrameDrawn(double seconds, double damageShare = 1.0);
  // The pace changed (the setting did); the frames so far no longer count.
  void SetPace(double paceSeconds);

 private:
  void StartWindow(int settle);

  Tuning tuning_;
  double pace_;
  size_t index_ = 0;  // into the scales offered, 0 the largest
  int settle_ = 0;
  int frames_ = 0;
  double seconds_ = 0;
  double damage_ = 0;          // the window's shares of the screen drawn, summed
  double steadyDamage_ = 1.0;  // the mean share of the last window that kept the scale
  int goodWindows_ = 0;
  int neededWindows_;
};

}  // namespace gd
