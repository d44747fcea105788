#include "host/RenderingScaleChoice.h"

#include <algorithm>
#include <iterator>

#include "runtime/Framework.h"
#include "runtime/RenderingScale.h"

namespace gd {

void RenderingScaleChoice::Apply(int32_t setting, bool softwareRenderer, double paceSeconds) {
  // A scale the player draws at is used as it is (the smaller ones the
  // dialog does not offer only when set by hand); anything else is automatic.
  if (std::ranges::find(kRenderingScales, setting) != std::end(kRenderingScales)) {
    governor_.reset();
    Use(setting);
  } else if (softwareRenderer) {
    // Every choice of automatic starts over from the full scale.
    governor_.emplace(paceSeconds);
    Use(governor_->Scale());
  } else {
    governor_.reset();
    Use(100);
  }
}

bool RenderingScaleChoice::FrameDrawn(double seconds, double paceSeconds, double damageShare) {
  if (!governor_) return false;
  governor_->SetPace(paceSeconds);
  if (!governor_->FrameDrawn(seconds, damageShare)) return false;
  Use(governor_->Scale());
  return true;
}

std::string RenderingScaleChoice::Note() const {
  return "rendering scale " + std::to_string(scale_) + " %" +
         (Automatic() ? " (chosen automatically)" : "");
}

void RenderingScaleChoice::Use(int percent) {
  scale_ = percent;
  DXUTSetRenderingScale(percent);
}

}  // namespace gd
