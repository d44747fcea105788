#pragma once
// The rendering scale the player draws at: the user's choice of 100, 75 or
// 50 % of the screen's pixels, or automatic. Automatic on a software
// rasteriser means the largest scale whose frames keep the pace, down to
// 25 %, chosen as frames are drawn (ScaleGovernor); on a graphics card it
// means 100 %.

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/ScaleGovernor.h"

namespace gd {

class RenderingScaleChoice {
 public:
  // Takes a "Rendering scale" value and applies the scale it gives at once.
  // `softwareRenderer`: whether drawing costs the processor.
  void Apply(int32_t setting, bool softwareRenderer, double paceSeconds);
  // A drawn frame took `seconds` (of wall time) at `paceSeconds` between
  // frames and drew `damageShare` of the screen; the scale changes at once
  // when the governor chooses another. True when it changed.
  bool FrameDrawn(double seconds, double paceSeconds, double damageShare = 1.0);

  int Scale() const { return scale_; }
  bool Automatic() const { return governor_.has_value(); }
  // For the statistics: "rendering scale 75 % (chosen automatically)".
  std::string Note() const;

 private:
  void Use(int percent);

  int scale_ = 100;
  std::optional<ScaleGovernor> governor_;
};

}  // namespace gd
