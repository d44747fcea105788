#pragma once
// DS_LightFX: the image brightened by a multiplier that breathes (mode 0,
// a sine), blinks (mode 1, on or off) or flickers (mode 2 and up, noise).

#include <cstdint>
#include <memory>

#include "effects/FxConstructor.h"

namespace gd {

class DS_LightFX : public StoredWithClone<DS_LightFX, DS_FX_Constructor> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_LightFX";
  static constexpr uint32_t kVersion = 1;
  static constexpr int64_t kEffect = 76;

  DS_LightFX();
  DS_LightFX(const DS_LightFX& other);

  template <class F>
  void Fields(F& f) {
    f.Param("intensity", intensity_, Placement::Set);
    f.Param("mode", mode_);
    f.template Section<DS_FX_Constructor>(*this);
  }

  void Render(DS_2D_Light& layer) override;

  // The multiplier at the current effect time: intensity × the mode's level.
  float Multiplier() const;

  UINTSclaleTo<float>& Intensity() { return intensity_; }
  MediaParamT<int32_t>& Mode() { return mode_; }

 private:
  UINTSclaleTo<float> intensity_;
  MediaParamT<int32_t> mode_{0};
};

}  // namespace gd
