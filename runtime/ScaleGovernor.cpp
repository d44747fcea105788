/*
 * Picks the rendering scale from how long frames take, averaged over windows of `windowFrames`
 * frames and divided by the pace. A single window above `stepDownLoad` moves to a smaller scale,
 * while a larger one needs `neededWindows_` good windows in a row. FrameDrawn returns true when
 * the scale has changed, and Scale then gives the new one.
 */
#include "runtime/ScaleGovernor.h"

#include <algorithm>
#include <iterator>

#include "runtime/RenderingScale.h"

namespace gd {

ScaleGovernor::ScaleGovernor(double paceSeconds, Tuning tuning)
    : tuning_(tuning), pace_(paceSeconds), neededWindows_(tuning.stepUpWindows) {}

int ScaleGovernor::Scale() const {
  return kRenderingScales[index_];
}

void ScaleGovernor::SetPace(double paceSeconds) {
  if (paceSeconds == pace_) return;
  pace_ = paceSeconds;
  goodWindows_ = 0;
  StartWindow(0);
}

void ScaleGovernor::StartWindow(int settle) {
  frames_ = 0;
  seconds_ = 0;
  damage_ = 0;
  settle_ = settle;
}

bool ScaleGovernor::FrameDrawn(double seconds, double damageShare) {
  // Frames right after a step are left out of the averages.
  if (settle_ > 0) {
    --settle_;
    return false;
  }
  seconds_ += seconds;
  damage_ += damageShare;
  if (++frames_ < tuning_.windowFrames) return false;
  const double load = pace_ > 0 ? seconds_ / frames_ / pace_ : 0;
  const double damage = damage_ / frames_;
  StartWindow(0);

  const size_t smallest = std::size(kRenderingScales) - 1;
  if (load > tuning_.stepDownLoad) {
    goodWindows_ = 0;
    if (index_ == smallest) return false;
    ++index_;
    // Each step down makes the next step up wait twice as long, unless a
    // passing change of the picture made the frames dear.
    if (damage <= steadyDamage_ + tuning_.passingChange) {
      neededWindows_ = std::min(neededWindows_ * 2, tuning_.maxStepUpWindows);
    }
    StartWindow(tuning_.settleFrames);
    return true;
  }
  steadyDamage_ = damage;
  if (index_ == 0) return false;
  // Cost is taken to follow the pixel count: a load of 0.4 at 50 % predicts 0.4 × 75 / 50 = 0.6 at
  // 75 %.
  const double larger = load * kRenderingScales[index_ - 1] / kRenderingScales[index_];
  goodWindows_ = larger < tuning_.stepUpLoad ? goodWindows_ + 1 : 0;
  if (goodWindows_ < neededWindows_) return false;
  --index_;
  goodWindows_ = 0;
  StartWindow(tuning_.settleFrames);
  return true;
}

}  // namespace gd
