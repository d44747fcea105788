/*
 * Runs a falling-glyph layer: it copies stored numbers into settings_, builds a CodeRain and a
 * glyph batch from them at the picture's size, and draws the batch over the background. Update
 * only notes the time; the first DrawBackground after it runs the plain layer's update, steps the
 * rain and rewrites the batch's vertices. RebuildRain and ResizeBatch both read settings_ and
 * Geometry(), so they follow the calls that change either. Colours, transparency and colour mode
 * are read live as glyphs are written, while cell size, density, glitches, flicker and drop mode
 * wait for the next CreateDeviceObjects.
 */
#include "layers/MatrixCodeLight.h"

#include <algorithm>
#include <cmath>

#include "document/ResourceManager.h"
#include "layers/PictureLuminance.h"
#include "platform/renderer/CurrentDevice.h"

namespace gd {

GD_STORED_FIELDS(DS_MatrixCodeLight);

namespace {

// The bytes of a COLORREF (red lowest) as a D3DCOLOR with the given alpha.
D3DCOLOR ColourWithAlpha(uint32_t colorref, float alpha) {
  // The product is cut, not rounded: an alpha of 0.5 gives 127, so the colorref 0x000000FF (red)
  // becomes 0x7FFF0000.
  const auto a = static_cast<uint32_t>(static_cast<int32_t>(alpha * 255.0f)) & 0xFFu;
  return (a << 24) | ((colorref & 0xFFu) << 16) | (colorref & 0xFF00u) | ((colorref >> 16) & 0xFFu);
}

}  // namespace

DS_MatrixCodeLight::DS_MatrixCodeLight() : glyphSheet_(ds_string(kLibrary), kDefaultSheet) {
  transparency_.SetScaling(-0.01f, 1.0f);
}

DS_MatrixCodeLight::~DS_MatrixCodeLight() = default;

// The settings must be filled before RebuildRain and ResizeBatch, which read them. The sheet
// texture can be set earlier because ResizeBatch carries it across.
void DS_MatrixCodeLight::CreateDeviceObjects() {
  DS_2D_Light::CreateDeviceObjects();
  SetScreenSize(1, 1);
  uint32_t sheetWidth = 0, sheetHeight = 0;
  batch_.texture.Reset();
  if (DS_DocResManager* manager = DS_DocResManager::Current()) {
    const ImageEntry& sheet = manager->GetImage(glyphSheet_.Key());
    if (!sheet.frames.empty()) batch_.texture = sheet.frames.front().texture;
    sheetWidth = sheet.width, sheetHeight = sheet.height;
  }
  // A sheet that did not load has no glyph rows to count; one glyph stands in.
  settings_.glyphCount = sheetWidth > 0 ? sheetHeight / sheetWidth + 2 : 1;
  settings_.cell = std::max<uint32_t>(cellSize_.Value(), 1);
  settings_.density = std::clamp<uint32_t>(density_.Value(), 1, 100);
  settings_.glitches = glitchCount_.Value();
  settings_.flicker = flicker_.Value();
  settings_.dropMode = dropMode_.Value();
  RebuildRain();
  ResizeBatch();
  BuildLuminanceMap();
}

void DS_MatrixCodeLight::ResetDeviceObjects() {
  DS_2D_Light::ResetDeviceObjects();
  if (IDirect3DDevice9* device = CurrentDevice()) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  }
}

// The position can change the geometry, so the plain layer goes first. The rain is a new object
// afterwards, and drops already falling are gone.
void DS_MatrixCodeLight::SetPicturePosition(PicturePosition mode) {
  DS_2D_Light::SetPicturePosition(mode);
  RebuildRain();
  ResizeBatch();
}

// The glyphs fade by their vertex alpha, so the alpha stage goes back to modulate after the plain
// layer's quad.
void DS_MatrixCodeLight::DrawTexturedQuad(const ScreenQuad& quad) {
  DS_2D_Light::DrawTexturedQuad(quad);
  if (IDirect3DDevice9* device = CurrentDevice()) device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

// The picture is loaded first: the map is made from its texture, the rain and the batch from its
// size.
void DS_MatrixCodeLight::ReloadPicture() {
  DS_2D_Light::ReloadPicture();
  BuildLuminanceMap();
  RebuildRain();
  ResizeBatch();
}

void DS_MatrixCodeLight::RebuildRain() {
  const SceneGeometry& geometry = Geometry();
  rain_ = std::make_unique<CodeRain>(settings_, geometry.pictureWidth, geometry.pictureHeight);
}

void DS_MatrixCodeLight::ResizeBatch() {
  const SceneGeometry& geometry = Geometry();
  const auto cell = static_cast<int32_t>(std::max<uint32_t>(settings_.cell, 1));
  // One cell more each way than fits whole, for the partly covered edge: 800 × 600 at a cell of 16
  // gives (37 + 1) × (50 + 1) = 1938 quads.
  const int32_t n = (std::max(geometry.pictureHeight, 0) / cell + 1) * (std::max(geometry.pictureWidth, 0) / cell + 1);
  ComPtr<IDirect3DTexture9> sheet = batch_.texture;
  batch_.Resize(static_cast<UINT>(n));
  batch_.texture = sheet;
}

// Only mode 1 reads the map. Without a picture it stays empty, and GlyphColour falls back to the
// state's plain alpha.
void DS_MatrixCodeLight::BuildLuminanceMap() {
  const int32_t mode = colourMode_.Value();
  if (mode == 2) return;
  luminance_.clear();
  if (mode != 1) return;
  const ComPtr<IDirect3DTexture9>& picture = LoadedPicture().texture;
  if (picture) luminance_ = PictureLuminance(CurrentDevice(), picture.Get(), static_cast<UINT>(kLuminanceSide));
}

D3DCOLOR DS_MatrixCodeLight::GlyphColour(int state, int column, int row) const {
  float a = transparency_.Converted();
  if (state == 0) a *= 0.5f;
  uint32_t colour = state == 2 ? headColour_.Value() : bodyColour_.Value();
  if (colourMode_.Value() == 1 && state != 2 && !luminance_.empty() && rain_) {
    // Row 19 of 38 gives y = 128 and column 10 of 50 gives x = 51, so the entry is 128 × 256 + 51
    // = 32819. The luminance replaces the alpha worked out above, including the halving for state
    // 0.
    const auto y = static_cast<size_t>(256 * row / rain_->Rows());
    const auto x = static_cast<size_t>(256 * column / rain_->Columns());
    a = luminance_[std::min<size_t>(y, 255) * kLuminanceSide + std::min<size_t>(x, 255)] * transparency_.Converted();
  }
  return ColourWithAlpha(colour, a);
}

void DS_MatrixCodeLight::FillBatch() {
  if (!rain_) return;
  const SceneGeometry& geometry = Geometry();
  const QuadCorners& fitted = geometry.pictureQuad;
  const float left = fitted.corner[1].x, top = fitted.corner[1].y;
  const float fittedWidth = fitted.corner[2].x - fitted.corner[0].x;
  const float fittedHeight = fitted.corner[0].y - fitted.corner[1].y;
  // Half a picture pixel's size on the screen, so hx and hy are half a glyph: a picture 800 wide
  // fitted to 1600 gives 1, and a cell of 16 spans 32 screen pixels.
  const float perPixelX = geometry.pictureWidth > 0 ? fittedWidth * 0.5f / static_cast<float>(geometry.pictureWidth) : 0;
  const float perPixelY = geometry.pictureHeight > 0 ? fittedHeight * 0.5f / static_cast<float>(geometry.pictureHeight) : 0;
  const auto cell = static_cast<float>(settings_.cell);
  const float hx = perPixelX * cell, hy = perPixelY * cell;

  const bool batchFull = rain_->Drawn() >= static_cast<int>(batch_.QuadCount());
  // The rain moves on before any glyph is read, so the batch shows this frame's step.
  rain_->ResetScan();
  rain_->StepColumns(batchFull);
  rain_->SpawnDrops();

  const RenderContext& context = Context();
  float zx, zy, ox, oy;
  if (context.Mode() == StretchNoCamera) {
    zx = 1.0f / context.InverseScaleX(), zy = 1.0f / context.InverseScaleY();
    ox = context.OffsetX(), oy = context.OffsetY();
  } else {
    zx = context.ZoomScaleX(), zy = context.ZoomScaleY();
    ox = context.ZoomOffsetX(), oy = context.ZoomOffsetY();
  }
  GlyphOut out;
  batch_.Write([&](GlyphVertex* v) {
    // The glyph is taken even when there is no vertex memory, so the scan through the rain still
    // advances.
    rain_->NextGlyph(out, hx, hy, left, top);
    if (!v) return;
    const float cx = left + (out.x - left) * zx + ox * 2 * perPixelX * zx;
    const float cy = top + (out.y - top) * zy + oy * 2 * perPixelY * zy;
    const float dx = hx * zx, dy = hy * zy;
    const D3DCOLOR colour = GlyphColour(out.state, out.column, out.row) & out.colourMask;
    v[0] = {cx - dx, cy + dy, out.z, 1, colour, out.u0, out.vBottom};
    v[1] = {cx - dx, cy - dy, out.z, 1, colour, out.u0, out.vTop};
    v[2] = {cx + dx, cy + dy, out.z, 1, colour, out.u1, out.vBottom};
    v[3] = {cx + dx, cy - dy, out.z, 1, colour, out.u1, out.vTop};
  });
}

void DS_MatrixCodeLight::DrawBackground() {
  // This comes before the device check, so the rain keeps falling without a device. The plain
  // layer's update runs first because FillBatch reads the context after it.
  if (stepPending_) {
    DS_2D_Light::Update(clock_);
    FillBatch();
    stepPending_ = false;
  }
  IDirect3DDevice9* device = CurrentDevice();
  if (!device) return;
  switch (colourMode_.Value()) {
    case 0: DS_2D_Light::DrawBackground(); break;
    case 1: device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0); break;
    default: break;
  }
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // Without a sheet the glyphs are drawn as plain quads of their colour.
  if (!batch_.texture) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  }
  batch_.Draw(device);
  if (!batch_.texture) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  }
  // Blending is on for the glyph batch alone; what is drawn next starts with it off.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

}  // namespace gd
