#pragma once
// FakeUndervater: a layer that shows its whole finished slide, picture and
// objects, through a gentle underwater wobble. The slide is always drawn
// into the layer's targets, and FinishFrame draws the finished image to the
// screen through the layer's own underwater effect.
//
// Stored part (version 2): the underwater effect's part, then the plain
// layer's part. Version 1 stored only the effect's speed, at twice its value.

#include <cstdint>

#include "effects/Underwater.h"
#include "runtime/Layer.h"

namespace gd {

class FakeUndervater : public Stored<FakeUndervater, DS_2D_Light> {
 public:
  static constexpr std::u16string_view kClassName = u"FakeUndervater";
  static constexpr uint32_t kVersion = 2;

  FakeUndervater();
  ~FakeUndervater() override;

  template <class F>
  void Fields(F& f) {
    if (f.Version() == 1) {
      uint32_t speed = effect_.Speed().Value();
      f.UInt("speed", speed);
      effect_.Speed().Set(speed);
      effect_.Speed().Set(speed >> 1);
    } else {
      f.Object("effect", effect_);
    }
    f.template Section<DS_2D_Light>(*this);
  }

  // The plain layer's objects, then the effect (its mask is never looked up).
  void CreateDeviceObjects() override;
  // The finished slide to the screen through the effect, then the fit bars.
  // Without the effect the finished slide is shown as it is.
  void FinishFrame() override;
  void Update(float time) override;
  void RebaseTime(float shift) override {
    DS_2D_Light::RebaseTime(shift);
    effect_.RebaseTime(shift);
  }
  bool HasOwnPass() const override { return true; }
  // The wobble runs on a clock of its own and redraws the finished slide.
  bool MayChange() const override { return true; }
  bool CoversScreen() const override { return false; }
  bool BackgroundIsPicture() const override { return false; }
  // While FinishFrame draws, the finished slide; otherwise as the plain layer.
  IDirect3DTexture9* SceneTextureSlot() const override;

  DS_UnderwaterFX& Effect() { return effect_; }

 private:
  DS_UnderwaterFX effect_;
  IDirect3DTexture9* finished_ = nullptr;  // set only during FinishFrame
};

}  // namespace gd
