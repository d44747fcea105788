#pragma once
// DS_WaterFX: a water surface over the picture: a bump map scrolling along
// two flow directions and turning slowly, tinted with a colour, with
// shadows and a highlight from a light half vector.

#include <array>
#include <cstdint>
#include <memory>

#include "effects/FxConstructor.h"
#include "params/Controllers.h"

namespace gd {

class DS_WaterFX : public StoredWithClone<DS_WaterFX, DS_FX_Constructor> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_WaterFX";
  static constexpr uint32_t kVersion = 1;
  static constexpr int64_t kEffect = 90;
  static constexpr int64_t kBumpPicture = 89;

  DS_WaterFX();
  DS_WaterFX(const DS_WaterFX& other);

  template <class F>
  void Fields(F& f) {
    f.Param("curve", curve_, Placement::Set);
    f.Param("bumpScale", bumpScale_, Placement::Set);
    f.Param("direction2Scale", direction2Scale_, Placement::Set);
    f.Param("direction1Period", direction1Period_, Placement::Set);
    f.Param("angle", angle_);
    f.Param("shadows", shadows_, Placement::Set);
    f.Param("halfVectorZ", halfVectorZ_, Placement::Set);
    f.Param("colour", colour_);
    f.Link("bumpPicture", bumpPicture_);
    f.template Section<DS_FX_Constructor>(*this);
  }

  // The bump map is the first frame of the bump picture, none without frames.
  void LoadResources(IDirect3DTexture9* mask) override;
  // Turns the bump transform with the clock.
  void Advance(float time) override;
  void Render(DS_2D_Light& layer) override;

  // The flow direction from the angle (counter-clockwise in the matrix sense).
  void UpdateDirection();

  UINTSclaleTo<float>& Curve() { return curve_; }
  UINTSclaleTo<float>& BumpScale() { return bumpScale_; }
  UINTSclaleTo<float>& Direction2Scale() { return direction2Scale_; }
  UINTSclaleTo<float>& Direction1Period() { return direction1Period_; }
  MediaParamT<uint32_t>& Angle() { return angle_; }
  UINTSclaleTo<float>& Shadows() { return shadows_; }
  UINTSclaleTo<float>& HalfVectorZ() { return halfVectorZ_; }
  MediaColor& Colour() { return colour_; }
  DS_ImageFileLink& BumpPicture() { return bumpPicture_; }
  IDirect3DTexture9* BumpTexture() const { return bumpTexture_.Get(); }
  const std::array<float, 4>& BumpTransform() const { return bumpTransform_; }
  const D3DXVECTOR4& Direction() const { return direction_; }

 private:
  void Bind();

  UINTSclaleTo<float> curve_;
  UINTSclaleTo<float> bumpScale_;
  UINTSclaleTo<float> direction2Scale_;
  UINTSclaleTo<float> direction1Period_;
  MediaParamT<uint32_t> angle_{40};
  UINTSclaleTo<float> shadows_;
  UINTSclaleTo<float> halfVectorZ_;
  MediaColor colour_{0xFFFFFF};
  DS_ImageFileLink bumpPicture_;
  ComPtr<IDirect3DTexture9> bumpTexture_;
  std::array<float, 4> bumpTransform_{};
  D3DXVECTOR4 direction_;
  ControlSet<DS_WaterFX> controls_{this};
};

}  // namespace gd
