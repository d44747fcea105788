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
  };

  // `paceSeconds`: the time between two frames of the frame timer.
  explicit ScaleGovernor(double paceSeconds) : ScaleGovernor(paceSeconds, Tuning{}) {}
  ScaleGovernor(double paceSeconds, Tuning tuning);

  // The scale in force, in percent of the screen's pixels.
  int Scale() const;
  // A drawn frame took `seconds`. True when the scale changed.
  bool FrameDrawn(double seconds);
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
  int goodWindows_ = 0;
  int neededWindows_;
};

}  // namespace gd
