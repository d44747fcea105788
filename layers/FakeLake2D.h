#pragma once
// FakeLake2D: a layer whose picture ends in a lake. Below a horizon line at a
// fraction of the picture's height the band of picture just above the line is
// shown mirrored, rippled by the document's bump map whose displacement turns
// round continuously; a water colour lies over the lake, strongest at the
// bottom edge and fading towards the horizon, and a narrow band of the same
// colour above the line blends the horizon into the picture. All of it is
// part of the layer's background, so the slide's objects appear in front.
//
// Stored part (version 2): from version 2 bump tiling, speed, horizon,
// generator scale, tint strength, tint fade, bump amplitude, band height
// (u32), reflection size (i32) and water colour; in every version the bump
// map's key among the document's GUID textures (GUID text, name, flag); then
// the plain layer's section.

#include <cstdint>

#include "document/ResourceManager.h"
#include "runtime/Layer.h"

namespace gd {

// `quad` (its top edge at y = 0 with v = 0, its bottom edge at y = h with
// v = 1) cut to its lowest fraction `x` of the height, showing upside down
// the band of the same height just above it.
QuadCorners SplitReflection(float x, QuadCorners quad);

// A vertex of the lake (D3DFVF_XYZ | D3DFVF_TEX2): position, bump map
// coordinate, reflection coordinate.
struct LakeVertex {
  float x, y, z;
  float bumpU, bumpV;
  float u, v;
};
static_assert(sizeof(LakeVertex) == 28);

// A vertex of the tint quads (D3DFVF_XYZ | D3DFVF_DIFFUSE).
struct TintVertex {
  float x, y, z;
  D3DCOLOR colour;
};
static_assert(sizeof(TintVertex) == 16);

class FakeLake2D : public Stored<FakeLake2D, DS_2D_Light> {
 public:
  static constexpr std::u16string_view kClassName = u"FakeLake2D";
  static constexpr uint32_t kVersion = 2;
  // The largest reflection size kept: 128 << 5 = 4096 texels square.
  static constexpr int32_t kMaxReflectionSize = 5;

  FakeLake2D();
  ~FakeLake2D() override;

  template <class F>
  void Fields(F& f) {
    if (f.Since(2)) {
      f.Param("bumpTiling", bumpTiling_, Placement::Set);
      f.Param("speed", speed_, Placement::Set);
      f.Param("horizon", horizon_, Placement::Set);
      f.Param("generatorScale", generatorScale_, Placement::Set);
      f.Param("tintStrength", tintStrength_, Placement::Set);
      f.Param("tintFade", tintFade_, Placement::Set);
      f.Param("bumpAmplitude", bumpAmplitude_);
      f.Param("bandHeight", bandHeight_);
      f.Param("reflectionSize", reflectionSize_);
      f.Param("waterColour", waterColour_);
    }
    f.GuidTexture("bump", bumpKey_);
    f.template Section<DS_2D_Light>(*this);
  }

  void CreateDeviceObjects() override;
  void ResetDeviceObjects() override;
  void DrawBackground() override;
  void Update(float time) override;
  void RebaseTime(float shift) override {
    DS_2D_Light::RebaseTime(shift);
    speed_.RebaseTime(shift);
  }
  void ReloadPicture() override;
  // The reflection ripples on a clock of its own, below the picture.
  bool MayChange() const override { return true; }
  bool CoversScreen() const override { return false; }
  bool BackgroundIsPicture() const override { return false; }

  MediaSpeedParam& Speed() { return speed_; }
  UINTSclaleTo<float>& BumpTiling() { return bumpTiling_; }
  UINTSclaleTo<float>& Horizon() { return horizon_; }
  UINTSclaleTo<float>& GeneratorScale() { return generatorScale_; }
  UINTSclaleTo<float>& TintStrength() { return tintStrength_; }
  UINTSclaleTo<float>& TintFade() { return tintFade_; }
  MediaParamT<uint32_t>& BumpAmplitude() { return bumpAmplitude_; }
  MediaParamT<uint32_t>& BandHeight() { return bandHeight_; }
  MediaParamT<int32_t>& ReflectionSize() { return reflectionSize_; }
  MediaColor& WaterColour() { return waterColour_; }
  GuidKey& BumpKey() { return bumpKey_; }

  // What the device objects hold, for tests.
  IDirect3DTexture9* Reflection() const { return reflection_.Get(); }
  IDirect3DTexture9* BumpMap() const { return bumpMap_.Get(); }
  const std::array<float, 4>& BumpMatrix() const { return bump_; }
  // The buffers' contents (empty when a buffer is missing or does not lock).
  std::vector<LakeVertex> LakeVertices() const;
  std::vector<TintVertex> TintVertices() const;
  std::vector<TintVertex> BandVertices() const;

 private:
  void PlaceLake();
  void SetLakeTiling();
  void SetTintAlphas();
  // Sets the colour bytes of every tint vertex to the water colour.
  void PaintTints();
  void CopyReflection();
  void SetupLakeStages() const;
  void DrawTintQuad(IDirect3DVertexBuffer9* quad) const;

  MediaSpeedParam speed_;
  UINTSclaleTo<float> bumpTiling_;
  UINTSclaleTo<float> horizon_;
  UINTSclaleTo<float> generatorScale_;
  UINTSclaleTo<float> tintStrength_;
  UINTSclaleTo<float> tintFade_;
  MediaParamT<uint32_t> bumpAmplitude_{25};
  MediaParamT<uint32_t> bandHeight_{7};
  MediaParamT<int32_t> reflectionSize_{1};
  MediaColor waterColour_{0x408000};
  GuidKey bumpKey_;

  ComPtr<IDirect3DTexture9> reflection_;
  ComPtr<IDirect3DVertexBuffer9> tint_, band_, lake_;
  ComPtr<IDirect3DTexture9> bumpMap_;
  std::array<float, 4> bump_{};  // m00, m01, m10, m11
};

}  // namespace gd
