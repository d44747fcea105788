#pragma once
// DS_WaterRingLight: a layer whose picture lies under a rippling water
// surface. Random drops start rings of waves on a simulated height field; the
// surface is drawn lit, with a specular highlight, and textured through the
// refraction of the view ray, so the picture wobbles with the waves. In the
// overlay mode the water refracts the whole finished slide (picture and
// objects) instead of the picture alone.
//
// Stored part (version 2): from version 2 wave speed, rows extra, columns
// extra, drop strength, damping, depth, drop rate, specular and shininess
// (u32 each); in every version the overlay mode (i32); then the plain
// layer's section.

#include <cstdint>

#include "layers/WaterSurface.h"
#include "runtime/Layer.h"

namespace gd {

class DS_WaterRingLight : public Stored<DS_WaterRingLight, DS_2D_Light> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_WaterRingLight";
  static constexpr uint32_t kVersion = 2;
  // The eye above the water, in water units.
  static constexpr float kEyeHeight = 120.0f;

  DS_WaterRingLight();
  ~DS_WaterRingLight() override;

  template <class F>
  void Fields(F& f) {
    if (f.Since(2)) {
      f.Param("waveSpeed", waveSpeed_);
      f.Param("rowsExtra", rowsExtra_);
      f.Param("columnsExtra", columnsExtra_);
      f.Param("dropStrength", dropStrength_);
      f.Param("damping", damping_);
      f.Param("depth", depth_);
      f.Param("dropRate", dropRate_, Placement::Set);
      f.Param("specular", specular_, Placement::Set);
      f.Param("shininess", shininess_, Placement::Set);
    }
    f.Param("overlay", overlay_);
    f.template Section<DS_2D_Light>(*this);
  }

  // The objects' draw services run unlit: the light, the material and the
  // highlights are the water's alone.
  void DrawSpriteStream(const SpriteStream& stream) override;
  void DrawMeshArray(const MeshItem& mesh) override;
  void DrawMeshTwoSided(const MeshItem& mesh) override;
  void CreateDeviceObjects() override;
  void ResetDeviceObjects() override;
  void LoseDeviceObjects() override;
  void FinishFrame() override;
  void DrawBackground() override;
  void Update(float time) override;
  void RebaseTime(float shift) override {
    DS_2D_Light::RebaseTime(shift);
    lastDrop_ -= shift;
  }
  void SetScreenSize(int32_t width, int32_t height) override;
  void SetPicturePosition(PicturePosition mode) override;
  void DrawColourQuad(const ScreenQuad& quad) override;
  void DrawTexturedQuad(const ScreenQuad& quad) override;
  void BeginTargets() override;
  LayerTargets& EndTargets(bool clear) override;
  bool HasOwnPass() const override { return overlay_.Value() == 1; }
  // The water moves every frame and refracts what lies under it.
  bool MayChange() const override { return true; }
  bool CoversScreen() const override { return false; }
  bool BackgroundIsPicture() const override { return false; }

  MediaParamT<int32_t>& Overlay() { return overlay_; }
  MediaParamT<uint32_t>& WaveSpeed() { return waveSpeed_; }
  MediaParamT<uint32_t>& RowsExtra() { return rowsExtra_; }
  MediaParamT<uint32_t>& ColumnsExtra() { return columnsExtra_; }
  MediaParamT<uint32_t>& DropStrength() { return dropStrength_; }
  MediaParamT<uint32_t>& DampingValue() { return damping_; }
  MediaParamT<uint32_t>& Depth() { return depth_; }
  UINTSclaleTo<float>& DropRate() { return dropRate_; }
  UINTSclaleTo<float>& Specular() { return specular_; }
  UINTSclaleTo<float>& Shininess() { return shininess_; }
  WaterSurface& Water() { return water_; }
  const D3DXMATRIX& Projection() const { return projection_; }

 private:
  // A fresh flat grid for the picture's aspect, with one drop.
  void SetupGrid();
  void SetupMaterial() const;
  // Draws the water textured with `texture` under the layer's zoom.
  void DrawWaterWith(IDirect3DTexture9* texture);
  float PictureAspect() const;
  // Runs `draw` with lighting off, and turns it on again for the water.
  template <class Draw>
  static void Unlit(Draw draw);

  MediaParamT<int32_t> overlay_{0};
  MediaParamT<uint32_t> waveSpeed_{0};
  MediaParamT<uint32_t> rowsExtra_{0};
  MediaParamT<uint32_t> columnsExtra_{0};
  MediaParamT<uint32_t> dropStrength_{50};
  MediaParamT<uint32_t> damping_{50};
  MediaParamT<uint32_t> depth_{20};
  UINTSclaleTo<float> dropRate_;
  UINTSclaleTo<float> specular_;
  UINTSclaleTo<float> shininess_;

  WaterSurface water_;
  D3DXVECTOR3 lightDirection_{0.5f, -1.0f, 1.0f};
  D3DCOLORVALUE lightColour_{1, 1, 1, 1};
  D3DXMATRIX world_, view_, pose_, projection_;
  float lastDrop_ = 0;
  int32_t waterWidth_ = 0, waterHeight_ = 0;
};

}  // namespace gd
