#pragma once
// DS_FX_Constructor: the base of every screen effect description, and
// DS_BrushObj, the runtime object every effect becomes.
//
// A screen effect redraws the layer's picture rectangle through an effect
// (our effect format, from the shared library or the document), reading
// either the layer picture (ownPass 0, technique "Main") or the image drawn
// before it (ownPass non-zero, technique "MainFX") as "Background". What all
// effects share lives here: a speed whose position is the effect's clock,
// ownPass, the effect link, a scale for texture coordinates and the key of an
// optional mask picture among the document's GUID textures.
//
// Deriving: a variant lists its own fields first in Fields() and ends with
// `f.template Section<DS_FX_Constructor>(*this)`; its Render sets its own
// effect values and ends with RenderEffect(layer). Its copy constructor
// calls this class's, which continues the source's clock and shares its
// effect and mask texture.

#include <cstdint>
#include <memory>
#include <string_view>

#include "document/FileLink.h"
#include "document/Guid.h"
#include "effects/MaskArea.h"
#include "params/MediaParamT.h"
#include "params/ScaledParam.h"
#include "platform/renderer/D3DXEffect.h"
#include "runtime/Layer.h"
#include "runtime/ObjectDescription.h"
#include "runtime/RuntimeObject.h"

namespace gd {

class DS_FX_Constructor : public DS_ABObj_Constructor {
 public:
  static constexpr std::u16string_view kClassName = u"DS_FX_Constructor";
  static constexpr uint32_t kVersion = 1;
  // Effects and their pictures come from this library by default.
  static constexpr std::u16string_view kLibrary = u"brindle.dll";

  // A description with the class's speed scaling and raw speed, and its
  // effect: resource `effectResource` of the shared library.
  DS_FX_Constructor(float speedScale, uint32_t speedRaw, int64_t effectResource);
  DS_FX_Constructor(const DS_FX_Constructor& other);
  DS_FX_Constructor& operator=(const DS_FX_Constructor&) = delete;
  ~DS_FX_Constructor() override;

  template <class F>
  void Fields(F& f) {
    f.Param("speed", speed_, Placement::Set);
    f.Param("ownPass", ownPass_);
    f.GuidTexture("mask", mask_);
    f.Link("effect", effectLink_);
    f.template Section<DS_ABObj_Constructor>(*this);
  }

  // A copy of this description, owned by a new brush object.
  std::unique_ptr<DS_ABObj> CreateObject() override;

  // A fresh mask key; the mask texture is let go.
  virtual void ClearMask();
  // Gets the effect (and, in variants, their pictures) from the current
  // resource manager, and takes `mask` as the mask texture.
  virtual void LoadResources(IDirect3DTexture9* mask);
  IDirect3DTexture9* MaskTexture() const { return maskTexture_.Get(); }
  // Advances the effect clock to play time t (at most 0.2 s of play time per call).
  virtual void Advance(float time);
  // The play time passed from now on is `shift` seconds less for the same
  // moment; the effect clock stays where it is.
  void RebaseTime(float shift) { speed_.RebaseTime(shift); }
  // Sets the variant's effect values and draws the picture rectangle.
  virtual void Render(DS_2D_Light& layer) = 0;
  // Takes `texture` as the mask and finds the area where it lets the effect show.
  void SetMaskTexture(IDirect3DTexture9* texture);
  const MaskArea& ShownArea() const { return maskArea_; }
  virtual std::unique_ptr<DS_FX_Constructor> Clone() const = 0;

  MediaSpeedParam& Speed() { return speed_; }
  const MediaSpeedParam& Speed() const { return speed_; }
  // The effect clock T: the speed's position.
  float Time() const { return speed_.Position(); }
  MediaParamT<int32_t>& OwnPass() { return ownPass_; }
  const MediaParamT<int32_t>& OwnPass() const { return ownPass_; }
  DS_HLSLEffectFile& EffectLink() { return effectLink_; }
  UINTSclaleTo<float>& EffectScale() { return effectScale_; }
  GuidKey& Mask() { return mask_; }
  const GuidKey& Mask() const { return mask_; }
  ID3DXEffect* Effect() const { return effect_.Get(); }

 protected:
  // Ends every variant's Render: the technique by ownPass, "Scale" from the
  // picture's aspect over effectScale, "Mask", "Background" (the layer's
  // scene texture), then the layer's background quad through every pass;
  // "Background" is let go afterwards. Without an effect nothing is drawn.
  // Over the picture just as the background drew it, an effect whose
  // technique declares keeps-background-where-mask-dark draws only the
  // mask's shown area: everywhere else it would draw the picture as it is,
  // at the cost of the whole rectangle. Every other effect draws the whole
  // rectangle.
  void RenderEffect(DS_2D_Light& layer);

 private:
  MediaSpeedParam speed_;
  MediaParamT<int32_t> ownPass_{0};
  DS_HLSLEffectFile effectLink_;
  UINTSclaleTo<float> effectScale_;
  GuidKey mask_;
  ComPtr<IDirect3DTexture9> maskTexture_;
  MaskArea maskArea_;
  ComPtr<ID3DXEffect> effect_;
  // The part of the picture rectangle under the mask's shown area, and the
  // picture size and area it was made for.
  DS_Frame areaQuad_;
  MaskArea areaQuadArea_{0, 0, 0, 0};
  int32_t areaQuadWidth_ = 0, areaQuadHeight_ = 0;

  const DS_Frame* AreaQuad(const DS_2D_Light& layer);
};

// The runtime object of every screen effect: owns a copy of its
// description and hands it time and drawing.
class DS_BrushObj : public DS_ABObj {
 public:
  // Takes the copy, looks its mask up among the current document's GUID
  // textures and loads its resources.
  explicit DS_BrushObj(std::unique_ptr<DS_FX_Constructor> description);
  ~DS_BrushObj() override;
  DS_BrushObj(const DS_BrushObj&) = delete;
  DS_BrushObj& operator=(const DS_BrushObj&) = delete;

  void Draw(DS_2D_Light& layer) override { description_->Render(layer); }
  void DrawOutline(DS_2D_Light&, bool) override {}
  void Update(float time) override { description_->Advance(time); }
  void RebaseTime(float shift) override { description_->RebaseTime(shift); }
  void SyncArea() override {}
  int NeedsOwnTarget() const override { return description_->OwnPass().Value(); }

  DS_FX_Constructor& Description() { return *description_; }

 private:
  std::unique_ptr<DS_FX_Constructor> description_;
};

}  // namespace gd
