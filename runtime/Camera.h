#pragma once
// DSM_Camera: the layer's slow pan and zoom. Stored as three values, whatever
// the stored camera version: enabled, zoom (hundredths) and speed (fiftieths).
// While a slide is shown the camera moves from one random pan position to the
// next over 5 to 7 units of its own clock, easing in and out, or pauses. The
// clock is read only against the times of the move, so both go back by
// kClockStep whenever the clock passes it: a slide shown for weeks pans as
// smoothly as in its first minute.

#include <cstdint>

#include "document/Item.h"
#include "params/MediaParamT.h"
#include "params/ScaledParam.h"

namespace gd {

class DSM_Camera : public Stored<DSM_Camera, DS_IOF_Item> {
 public:
  static constexpr std::u16string_view kClassName = u"DSM_Camera";
  static constexpr uint32_t kVersion = 1;

  DSM_Camera();
  DSM_Camera(const DSM_Camera& other);

  template <class F>
  void Fields(F& f) {
    f.Param("enabled", enabled_);
    // Set, not Store: the converted zoom and speed follow the stored values.
    f.Param("zoom", zoom_, Placement::Set);
    f.Param("speed", speed_, Placement::Set);
  }

  // Starts panning afresh (a slide became current).
  void ResetMotion();
  static constexpr float kClockStep = 1024;
  // Advances the camera clock to play time t and sets the context's camera view.
  void Update(float t);
  // The play time passed from now on is `shift` seconds less for the same moment.
  void RebaseTime(float shift) { speed_.RebaseTime(shift); }
  bool IsPanning() const { return motion_.Value() == 1; }
  bool IsEnabled() const { return enabled_.Value() != 0; }

  MediaParamT<int32_t>& Enabled() { return enabled_; }
  UINTSclaleTo<float>& Zoom() { return zoom_; }
  MediaSpeedParam& Speed() { return speed_; }
  // The current move: pan from (x0, y0) to (x1, y1) over camera time t0..t1.
  struct Move {
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0, t0 = 0, t1 = 0;
  };
  const Move& CurrentMove() const { return move_; }

 private:
  MediaParamT<int32_t> enabled_;
  UINTSclaleTo<float> zoom_;
  MediaSpeedParam speed_;
  MediaParamTB<int32_t> motion_{0};
  Move move_;
};

}  // namespace gd
