#pragma once
// DS_MatrixCodeLight: a layer covered by columns of falling glyphs from a
// glyph sheet (square glyphs stacked in one column). The code rain steps once
// per drawn frame and its lit cells are drawn as screen quads over the
// picture (colour mode 0), over black with each glyph as bright as the
// picture is at its cell, so the picture forms out of the code (colour mode
// 1), or over whatever was drawn before (colour mode 2).
//
// Stored part (version 2): cell size, density, glitch count (u32); flicker,
// colour mode, drop mode (i32); body and head colours; transparency; from
// version 2 the glyph sheet link; then the plain layer's section.

#include <cstdint>
#include <memory>
#include <vector>

#include "layers/CodeRain.h"
#include "layers/GlyphBatch.h"
#include "runtime/Layer.h"

namespace gd {

class DS_MatrixCodeLight : public Stored<DS_MatrixCodeLight, DS_2D_Light> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_MatrixCodeLight";
  static constexpr uint32_t kVersion = 2;
  static constexpr int64_t kDefaultSheet = 40;
  static constexpr int kLuminanceSide = 256;

  DS_MatrixCodeLight();
  ~DS_MatrixCodeLight() override;

  template <class F>
  void Fields(F& f) {
    f.Param("cellSize", cellSize_);
    f.Param("density", density_);
    f.Param("glitchCount", glitchCount_);
    f.Param("flicker", flicker_);
    f.Param("colourMode", colourMode_);
    f.Param("dropMode", dropMode_);
    f.Param("bodyColour", bodyColour_);
    f.Param("headColour", headColour_);
    f.Param("transparency", transparency_, Placement::Set);
    if (f.Since(2)) f.Link("glyphSheet", glyphSheet_);
    f.template Section<DS_2D_Light>(*this);
  }

  void CreateDeviceObjects() override;
  void ResetDeviceObjects() override;
  void DrawBackground() override;
  void Update(float time) override {
    clock_ = time;
    stepPending_ = true;
  }
  void RebaseTime(float shift) override {
    DS_2D_Light::RebaseTime(shift);
    clock_ -= shift;
  }
  void SetPicturePosition(PicturePosition mode) override;
  void DrawTexturedQuad(const ScreenQuad& quad) override;
  void ReloadPicture() override;
  // The code falls a step every frame, over the picture, over black or over nothing.
  bool MayChange() const override { return true; }
  bool CoversScreen() const override { return false; }
  bool BackgroundIsPicture() const override { return false; }

  MediaParamT<uint32_t>& CellSize() { return cellSize_; }
  MediaParamT<uint32_t>& Density() { return density_; }
  MediaParamT<uint32_t>& GlitchCount() { return glitchCount_; }
  MediaParamT<int32_t>& Flicker() { return flicker_; }
  MediaParamT<int32_t>& ColourMode() { return colourMode_; }
  MediaParamT<int32_t>& DropMode() { return dropMode_; }
  MediaColor& BodyColour() { return bodyColour_; }
  MediaColor& HeadColour() { return headColour_; }
  UINTSclaleTo<float>& Transparency() { return transparency_; }
  DS_ImageFileLink& GlyphSheet() { return glyphSheet_; }

  CodeRain* Rain() const { return rain_.get(); }
  const GlyphBatch& Batch() const { return batch_; }
  const RainSettings& Settings() const { return settings_; }
  // Picture luminance (0..1) in 256 × 256 cells, row by row; empty when absent.
  const std::vector<float>& LuminanceMap() const { return luminance_; }
  // The vertex colour of a glyph in `state` at (column, row) of the rain.
  D3DCOLOR GlyphColour(int state, int column, int row) const;
  // Steps the rain and writes the batch for this frame (the first part of
  // DrawBackground, on its own for measuring).
  void FillBatch();

 private:
  void RebuildRain();
  void ResizeBatch();
  void BuildLuminanceMap();

  MediaParamT<uint32_t> cellSize_{16};
  MediaParamT<uint32_t> density_{20};
  MediaParamT<uint32_t> glitchCount_{50};
  MediaParamT<int32_t> flicker_{0};
  MediaParamT<int32_t> colourMode_{0};
  MediaParamT<int32_t> dropMode_{2};
  MediaColor bodyColour_;
  MediaColor headColour_;
  UINTSclaleTo<float> transparency_;
  DS_ImageFileLink glyphSheet_;

  GlyphBatch batch_;
  std::unique_ptr<CodeRain> rain_;
  RainSettings settings_;
  std::vector<float> luminance_;
  float clock_ = 0;
  // The code falls a step at the first drawing after each update: a frame
  // drawn again (as with damage tracking) shows the same step.
  bool stepPending_ = true;
};

}  // namespace gd
