#pragma once
// DSM_Camera: the layer's pan and zoom. Stored as three values, whatever the
// stored camera version: enabled, zoom (hundredths) and speed (fiftieths).

#include <cstdint>

#include "document/Item.h"
#include "params/MediaParamT.h"
#include "params/ScaledParam.h"

namespace gd {

class DSM_Camera : public DS_IOF_Item {
 public:
  static constexpr std::u16string_view kClassName = u"DSM_Camera";
  static constexpr uint32_t kVersion = 1;

  DSM_Camera();
  DSM_Camera(const DSM_Camera& other);

  void Read(DS_IOF_Virtual& ar, uint32_t version) { ReadItem(*this, ar, version); }
  bool Write(DS_IOF_Virtual& ar) const override { return WriteItem(*this, ar); }
  template <class F>
  void Fields(F& f) {
    f.Param("enabled", enabled_);
    // Set, not Store: the converted zoom and speed follow the stored values.
    f.Param("zoom", zoom_, Placement::Set);
    f.Param("speed", speed_, Placement::Set);
  }

  MediaParamT<int32_t>& Enabled() { return enabled_; }
  UINTSclaleTo<float>& Zoom() { return zoom_; }
  MediaSpeedParam& Speed() { return speed_; }

 private:
  MediaParamT<int32_t> enabled_;
  UINTSclaleTo<float> zoom_;
  MediaSpeedParam speed_;
};

}  // namespace gd
