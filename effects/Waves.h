#pragma once
// DS_WavesFX: straight waves running across the picture in one direction,
// displacing it across the waves (or, with normalAlong, back along them).

#include <cstdint>
#include <memory>

#include "effects/FxConstructor.h"
#include "params/Controllers.h"

namespace gd {

class DS_WavesFX : public StoredWithClone<DS_WavesFX, DS_FX_Constructor> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_WavesFX";
  static constexpr uint32_t kVersion = 1;
  static constexpr int64_t kEffect = 77;

  DS_WavesFX();
  DS_WavesFX(const DS_WavesFX& other);

  template <class F>
  void Fields(F& f) {
    f.Param("amplitude", amplitude_, Placement::Set);
    f.Param("wavelength", wavelength_, Placement::Set);
    f.Param("angle", angle_);
    f.Param("normalAlong", normalAlong_);
    f.template Section<DS_FX_Constructor>(*this);
  }

  void Render(DS_2D_Light& layer) override;

  // The wave direction from the angle (clockwise on screen, y down) and the
  // displacement direction: across it, or against it with normalAlong.
  void UpdateDirections();

  UINTSclaleTo<float>& Amplitude() { return amplitude_; }
  UINTSclaleTo<float>& Wavelength() { return wavelength_; }
  MediaParamT<uint32_t>& Angle() { return angle_; }
  MediaParamT<int32_t>& NormalAlong() { return normalAlong_; }
  const D3DXVECTOR4& Direction() const { return direction_; }
  const D3DXVECTOR4& DirectionN() const { return directionN_; }

 private:
  void Bind();

  UINTSclaleTo<float> amplitude_;
  UINTSclaleTo<float> wavelength_;
  MediaParamT<uint32_t> angle_{0};
  MediaParamT<int32_t> normalAlong_{0};
  D3DXVECTOR4 direction_;
  D3DXVECTOR4 directionN_;
  ControlSet<DS_WavesFX> controls_{this};
};

// (cos θ, sin θ, 0, 0) for θ = degrees × 3.1415927 ÷ 180, as the rotation
// about z turns (1, 0, 0, 0); `along` is turned the same way into `turned`.
D3DXVECTOR4 TurnedVector(float degrees, const D3DXVECTOR4& along);

}  // namespace gd
