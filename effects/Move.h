#pragma once
// DS_DirectionBased: the base of effects that work along a direction given
// by an angle. DS_MoveFX: the image shifted back and forth along that
// direction, smoothly (a sine) or jerkily (mode 1, noise).

#include <array>
#include <cstdint>
#include <memory>

#include "effects/FxConstructor.h"
#include "params/Controllers.h"

namespace gd {

class DS_DirectionBased : public DS_FX_Constructor {
 public:
  static constexpr std::u16string_view kClassName = u"DS_DirectionBased";
  static constexpr uint32_t kVersion = 1;

  DS_DirectionBased(float speedScale, uint32_t speedRaw, int64_t effectResource);
  DS_DirectionBased(const DS_DirectionBased& other);

  template <class F>
  void Fields(F& f) {
    f.Param("amplitude", amplitude_, Placement::Set);
    f.Param("angle", angle_);
    f.template Section<DS_FX_Constructor>(*this);
  }

  // The direction from the angle, as the waves turn theirs.
  void UpdateDirection();

  UINTSclaleTo<float>& Amplitude() { return amplitude_; }
  MediaParamT<uint32_t>& Angle() { return angle_; }
  const D3DXVECTOR4& Direction() const { return direction_; }

 private:
  void Bind();

  UINTSclaleTo<float> amplitude_;
  MediaParamT<uint32_t> angle_{0};
  D3DXVECTOR4 direction_;
  ControlSet<DS_DirectionBased> controls_{this};
};

class DS_MoveFX : public StoredWithClone<DS_MoveFX, DS_DirectionBased> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_MoveFX";
  static constexpr uint32_t kVersion = 1;
  static constexpr int64_t kEffect = 91;

  DS_MoveFX();
  DS_MoveFX(const DS_MoveFX& other);

  template <class F>
  void Fields(F& f) {
    f.Param("mode", mode_);
    f.template Section<DS_DirectionBased>(*this);
  }

  // Recomputes the offset along the direction from the clock.
  void Advance(float time) override;
  void Render(DS_2D_Light& layer) override;

  MediaParamT<int32_t>& Mode() { return mode_; }
  const std::array<float, 2>& MoveVector() const { return moveVector_; }

 private:
  MediaParamT<int32_t> mode_{0};
  std::array<float, 2> moveVector_{};
};

}  // namespace gd
