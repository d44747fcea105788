#pragma once
// DS_FlameLight: a layer with a band of animated fire along the lower part
// of its picture, drawn right after the picture (so the slide's objects stand
// in front of it), and a heat haze over everything: the finished slide drawn
// to the screen through a scrolling bump map.
//
// Stored part (version 2): fire and distortion switches, the fire depth, the
// haze's bump map and effect links with its speed, strength and bump scale,
// the fire description, then the plain layer's part. Version 1 stored the
// fire's speed among the layer's values and two picture links instead of the
// fire description.

#include <cstdint>

#include "effects/Fire.h"
#include "params/MediaParamT.h"
#include "params/ScaledParam.h"
#include "runtime/Frame.h"
#include "runtime/Layer.h"

namespace gd {

// The heat-haze pass: the finished slide redrawn through a bump map that
// scrolls diagonally.
struct DistortionPass {
  static constexpr int64_t kBumpMap = 62;
  static constexpr int64_t kEffect = 63;

  DistortionPass();

  DS_Frame quad;  // covers the picture
  DS_ImageFileLink bumpMap;
  DS_HLSLEffectFile effectLink;
  MediaSpeedParam speed;          // stored × 0.001: the scroll speed
  UINTSclaleTo<float> strength;   // stored × 0.002
  UINTSclaleTo<float> bumpScale;  // 1 − 0.009 × stored: the bump map's tiling
  ComPtr<ID3DXEffect> effect;
  ComPtr<IDirect3DTexture9> bumpTexture;
  float aspect = 1.0f;  // picture height ÷ width
};

class DS_FlameLight : public Stored<DS_FlameLight, DS_2D_Light> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_FlameLight";
  static constexpr uint32_t kVersion = 2;

  DS_FlameLight();
  ~DS_FlameLight() override;

  template <class F>
  void Fields(F& f) {
    f.Param("fireEnabled", fireEnabled_);
    f.Param("distortionEnabled", distortionEnabled_);
    f.Param("fireDepth", fireDepth_);
    if (f.Version() < 2) f.Param("fireSpeed", fire_.Speed(), Placement::Set);
    f.Link("bumpMap", distortion_.bumpMap);
    f.Link("distortionEffect", distortion_.effectLink);
    f.Param("distortionSpeed", distortion_.speed, Placement::Set);
    f.Param("strength", distortion_.strength, Placement::Set);
    f.Param("bumpScale", distortion_.bumpScale, Placement::Set);
    if (f.Since(2)) {
      f.Object("fire", fire_);
    } else {
      // The fire's pictures were stored but never used: they are dropped.
      DS_ImageFileLink pattern, noise;
      f.Link("firePattern", pattern);
      f.Link("fireNoise", noise);
    }
    f.template Section<DS_2D_Light>(*this);
  }

  void CreateDeviceObjects() override;
  void ResetDeviceObjects() override;
  // The haze pass over the finished slide, then the fit bars.
  void FinishFrame() override;
  // The picture, then the fire band.
  void DrawBackground() override;
  void Update(float time) override;
  void RebaseTime(float shift) override {
    DS_2D_Light::RebaseTime(shift);
    fire_.RebaseTime(shift);
    distortion_.speed.RebaseTime(shift);
  }
  // Any non-zero distortion switch counts as on, here and in FinishFrame.
  bool HasOwnPass() const override { return distortionEnabled_.Value() != 0; }
  // The fire and the haze run on clocks of their own; the fire band lies over the picture.
  bool MayChange() const override { return true; }
  bool CoversScreen() const override { return false; }
  bool BackgroundIsPicture() const override { return false; }
  // The picture, then the fire band and the haze quad fitted to it.
  void ReloadPicture() override;

  MediaParamT<int32_t>& FireEnabled() { return fireEnabled_; }
  MediaParamT<int32_t>& DistortionEnabled() { return distortionEnabled_; }
  MediaParamT<uint32_t>& FireDepth() { return fireDepth_; }
  DS_FireFX& Fire() { return fire_; }
  DistortionPass& Distortion() { return distortion_; }
  const DS_Frame& FireQuad() const { return fireQuad_; }

 private:
  MediaParamT<int32_t> fireEnabled_{1};
  MediaParamT<int32_t> distortionEnabled_{1};
  MediaParamT<uint32_t> fireDepth_{0};
  DS_FireFX fire_;
  DistortionPass distortion_;
  DS_Frame fireQuad_;
};

}  // namespace gd
