/*
 * Draws a layer's finished slide as a refracted picture on a square facing the camera, trims the
 * square to a circle and sets it over a backdrop, all with Direct3D 9 fixed-function texture
 * stages. Creation builds the textures and vertex buffers, then SetScreenSize places the backdrop
 * and derives the zoom, offset and fit values that ComputeBallView and BallTransforms work from.
 * Update repeats that placement and advances a spin clock shared between balls; FinishFrame then
 * composes the frame in a fixed order. The stage states set in ResetDeviceObjects stay in force
 * during FinishFrame, which changes only some of them.
 */
#include "layers/GlassBallLight.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/ResourceManager.h"
#include "layers/BallTextures.h"
#include "platform/renderer/CurrentDevice.h"
#include "runtime/SceneState.h"

namespace gd {

GD_STORED_FIELDS(DS_GlassBallLight);

namespace {

constexpr int64_t kHighlightPicture = 58, kSecondHighlightPicture = 59, kStandPicture = 60;
// A vertical field of 45°, used both to project the ball and to scale its texture lookup. Half the
// visible height is the distance × tan 22.5°, about 248.5 units at a distance of 600.
constexpr float kQuarterPi = 0.7853982f;

// A vertex of the ball and the stand (D3DFVF_XYZ | D3DFVF_TEX2); the second
// coordinate set is generated from the camera-space position.
struct BallVertex {
  float x, y, z;
  float u0, v0, u1, v1;
};
// The size is also the stream stride, so a member added here without a matching FVF flag would
// shift every vertex after the first.
static_assert(sizeof(BallVertex) == 28);
constexpr DWORD kBallFvf = D3DFVF_XYZ | D3DFVF_TEX2;

// A vertex of the pre-transformed textured quads (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1).
struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

DWORD Bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}

// The corners go bottom left, top left, bottom right, top right, the order in which a triangle
// strip of two triangles fills the rectangle. The managed pool lets the buffer outlive a device
// reset.
ComPtr<IDirect3DVertexBuffer9> RectangleBuffer(float left, float right, float bottom, float top) {
  ComPtr<IDirect3DVertexBuffer9> buffer;
  IDirect3DDevice9* device = CurrentDevice();
  if (!device || FAILED(device->CreateVertexBuffer(4 * sizeof(BallVertex), D3DUSAGE_WRITEONLY, kBallFvf,
                                                   D3DPOOL_MANAGED, buffer.Put(), nullptr))) {
    return {};
  }
  BallVertex* v = nullptr;
  if (SUCCEEDED(buffer->Lock(0, 0, reinterpret_cast<void**>(&v), 0))) {
    v[0] = {left, bottom, 0, 0, 1, 0, 0};
    v[1] = {left, top, 0, 0, 0, 0, 0};
    v[2] = {right, bottom, 0, 1, 1, 0, 0};
    v[3] = {right, top, 0, 1, 0, 0, 0};
    buffer->Unlock();
  }
  return buffer;
}

// The corner's z goes into rhw while the vertex depth stays 0. A quad without a buffer is passed
// over, so callers need not check whether its creation succeeded.
void WriteScreenQuad(ScreenQuad& quad, const QuadCorners& corners) {
  ScreenVertex* v = nullptr;
  if (!quad.buffer || FAILED(quad.buffer->Lock(0, 0, reinterpret_cast<void**>(&v), 0))) return;
  for (size_t i = 0; i < 4; ++i) {
    const QuadCorner& c = corners.corner[i];
    v[i] = {c.x, c.y, 0, c.z, 0xFFFFFFFF, c.u, c.v};
  }
  quad.buffer->Unlock();
}

ScreenQuad MakeScreenQuad(const QuadCorners& corners) {
  ScreenQuad quad;
  IDirect3DDevice9* device = CurrentDevice();
  if (!device || FAILED(device->CreateVertexBuffer(4 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, kScreenFvf,
                                                   D3DPOOL_MANAGED, quad.buffer.Put(), nullptr))) {
    return quad;
  }
  WriteScreenQuad(quad, corners);
  return quad;
}

// A managed texture of one level filled with `texels` of `bytes` each.
template <class Texel>
ComPtr<IDirect3DTexture9> TextureOf(int side, D3DFORMAT format, const std::vector<Texel>& texels) {
  ComPtr<IDirect3DTexture9> texture;
  IDirect3DDevice9* device = CurrentDevice();
  if (!device || FAILED(device->CreateTexture(static_cast<UINT>(side), static_cast<UINT>(side), 1, 0, format,
                                              D3DPOOL_MANAGED, texture.Put(), nullptr))) {
    return {};
  }
  // Every texel is written: the old ones need not be read back.
  D3DLOCKED_RECT locked;
  if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD))) return {};
  for (int y = 0; y < side; ++y) {
    // The rows are copied one at a time because the locked pitch may be larger than a row of
    // texels. The vector must hold at least side × side texels.
    std::memcpy(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * static_cast<size_t>(locked.Pitch),
                &texels[static_cast<size_t>(y) * static_cast<size_t>(side)], static_cast<size_t>(side) * sizeof(Texel));
  }
  texture->UnlockRect(0);
  return texture;
}

ComPtr<IDirect3DTexture9> FirstFrame(const DS_FileLink3& link) {
  DS_DocResManager* manager = DS_DocResManager::Current();
  if (!manager) return {};
  const ImageEntry& entry = manager->GetImage(link.Key());
  return entry.frames.empty() ? ComPtr<IDirect3DTexture9>{} : entry.frames.front().texture;
}

// Corner (x0, y0) and size of a quad.
struct QuadBox {
  float x0, y0, w, h;
};
// Relies on an upright quad in strip order: corner 1 is the top left, corner 0 lies below it and
// corner 2 is on the right edge.
QuadBox BoxOf(const QuadCorners& q) {
  return {q.corner[1].x, q.corner[1].y, q.corner[2].x - q.corner[1].x, q.corner[0].y - q.corner[1].y};
}

}  // namespace

BallView ComputeBallView(uint32_t size, uint32_t lens, float zoomX, float fitY) {
  const auto d = static_cast<float>(size);
  const float e = static_cast<float>(lens) * 0.5f;
  // A vanishing zoom or fit would put the ball at infinite depth.
  const float scale = zoomX * fitY != 0 ? zoomX * fitY : 1.0f;
  BallView view;
  // Size changes the camera distance, not the square. With zoom and fit 1, size 100 gives a
  // divisor of 1 and a depth of −600; size 0 still gives 0.25 and −2400, a quarter as large on
  // screen and inside the far plane of 3000.
  view.depth = (-600.0f / (d * 0.75f / 100 + 0.25f)) / scale;
  // For size 100, lens 0, zoom and fit 1 this is (1.105 + 0.385) × 1.05 = 1.5645. A larger factor
  // makes BallTransforms spread a smaller part of the slide over the ball, so a higher lens value
  // magnifies.
  view.lensScale = ((fitY * d * zoomX / 100 * 1.105f + 0.385f) * 1.05f) * (e / 100 + 1.0f);
  view.swayAmplitude = e * 0.125f / 100 + 0.125f;
  return view;
}

// A triangle wave: 1 at phase 0, 0 at 0.5, −1 at 1 and back to 1 at 2, so wrapping the phase at
// kSpinPeriod causes no jump.
float SwayOf(float phase) {
  const float a = phase * 0.5f;
  const float b = (a - std::floor(a)) * 2 - 1;
  return 2 * std::fabs(b) - 1;
}

float ScrollFraction(float phase, int32_t mode) {
  const float c = phase * (mode == 1 ? -0.5f : 0.5f);
  // Subtracting the floor also brings negative values into range: at phase 0.5, mode 2 gives 0.25
  // and mode 1 gives −0.25 + 1 = 0.75.
  return c - std::floor(c);
}

SpinClock& BallSpin() {
  return CurrentScene().Local<SpinClock>();
}

DS_GlassBallLight::DS_GlassBallLight()
    : highlight_(ds_string(kLibrary), kHighlightPicture),
      secondHighlight_(ds_string(kLibrary), kSecondHighlightPicture),
      stand_(ds_string(kLibrary), kStandPicture),
      backdrop_(ds_string(kLibrary), kDefaultPicture) {
  spinSpeed_.SetScaling(0.02f, 1.0f);
  // A D3DXMATRIX starts out uninitialised, and TextureMatrix() can be read before the first
  // BallTransforms call.
  D3DXMatrixIdentity(&texture_);
}

DS_GlassBallLight::~DS_GlassBallLight() {
  // A stale keeper would match no living ball in RebaseTime and keep the others from taking over;
  // null lets the next one claim the clock.
  if (BallSpin().keeper == this) BallSpin().keeper = nullptr;
}

void DS_GlassBallLight::GenerateTextures() {
  bumpMap_ = TextureOf(kBallBumpSide, D3DFMT_V16U16, BallBumpTexels());
  mask_ = TextureOf(kBallMaskSide, D3DFMT_A8, BallMaskTexels());
  // The two colours are baked into the texels here, so a changed colour shows only once this runs
  // again.
  gradient_ = TextureOf(kGradientSide, D3DFMT_A8R8G8B8, GradientTexels(gradientTop_.Value(), gradientBottom_.Value()));
}

void DS_GlassBallLight::CreateDeviceObjects() {
  DS_2D_Light::CreateDeviceObjects();
  highlightTexture_ = FirstFrame(highlight_);
  secondHighlightTexture_ = FirstFrame(secondHighlight_);
  standTexture_ = FirstFrame(stand_);
  GenerateTextures();
  backdropQuad_ = MakeScreenQuad(BackBufferQuad());
  // The gradient is a fallback for the early returns below; the choice between it and the backdrop
  // picture is made at the end.
  backdropQuad_.texture = gradient_;
  for (auto& quad : scroll_) quad = MakeScreenQuad(BackBufferQuad());

  ball_ = RectangleBuffer(-256, 256, -256, 256);
  if (!ball_) return;
  for (auto& bar : bars_) bar = MakeColourQuad(BackBufferQuad(), 0xFF000000);
  // In the ball's own units, so the stand moves and scales with it. Its top edge at −185.6 lies
  // about 70 units above the square's bottom at −256, so the two overlap.
  standBuffer_ = RectangleBuffer(-230.4f, 232.9f, -372.19293f, -185.61412f);
  if (!standBuffer_) return;

  if (IDirect3DDevice9* device = CurrentDevice()) {
    D3DXMATRIX world, view, projection;
    D3DXMatrixIdentity(&world);
    const D3DXVECTOR3 eye(0, 0, -2000), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, kQuarterPi, 1.0f, 1.0f, 3000);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
  }
  // The backdrop picture first, so that the backdrop is chosen once with it.
  backdropPicture_ = LayerPicture{};
  if (DS_DocResManager* manager = DS_DocResManager::Current()) {
    const ImageEntry& entry = manager->GetImage(backdrop_.Key());
    if (!entry.frames.empty()) backdropPicture_.texture = entry.frames.front().texture;
    backdropPicture_.width = static_cast<int32_t>(entry.width);
    backdropPicture_.height = static_cast<int32_t>(entry.height);
    backdropPicture_.aspect = entry.aspect;
  }
  const bool picture = backdropOn_.Value() == 1;
  backdropQuad_.texture = picture ? backdropPicture_.texture : gradient_;
  // Must come after the buffers, the bars and the backdrop size are in place, because it leads to
  // SetScreenSize, which writes to and measures from them.
  SetPicturePosition(picture ? Fit : Fill);
}

void DS_GlassBallLight::ResetDeviceObjects() {
  DS_2D_Light::ResetDeviceObjects();
  IDirect3DDevice9* device = CurrentDevice();
  if (!device) return;
  device->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  // The bump matrix is diagonal: the map's first component shifts the slide lookup only in u, by
  // 0.2 times its value, and the second only in v, by 0.25 times.
  device->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, Bits(0.2f));
  device->SetTextureStageState(0, D3DTSS_BUMPENVMAT01, Bits(0.0f));
  device->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, Bits(0.0f));
  device->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, Bits(0.25f));
  device->SetTextureStageState(0, D3DTSS_BUMPENVLSCALE, Bits(1.0f));
  device->SetTextureStageState(0, D3DTSS_BUMPENVLOFFSET, Bits(0.0f));
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  // Stage 1 passes on its own texture's colour, while its disabled alpha operation lets the alpha
  // of stage 0 through. That is how the mask's alpha can be combined with the backdrop's colour in
  // FinishFrame.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

void DS_GlassBallLight::LoseDeviceObjects() {
  DS_2D_Light::LoseDeviceObjects();
  // The scroll quads still share the render target of the last frame drawn, and a device cannot be
  // reset while such a resource is referenced.
  for (auto& quad : scroll_) quad.texture.Reset();
}

void DS_GlassBallLight::SetPicturePosition(PicturePosition mode) {
  // Only a backdrop picture can be fitted with bars; the gradient fills the screen whatever mode
  // is asked for.
  ballMode_ = backdropOn_.Value() == 1 ? mode : Fill;
  if (ScreenWidth() > 0 && ScreenHeight() > 0) SetScreenSize(ScreenWidth(), ScreenHeight());
}

void DS_GlassBallLight::UpdateBall() { view_ = ComputeBallView(ballSize_.Value(), lens_.Value(), zoomX_, fitY_); }

void DS_GlassBallLight::SetScreenSize(int32_t width, int32_t height) {
  DS_2D_Light::SetScreenSize(width, height);
  if (width <= 0 || height <= 0) return;
  // A backdrop that did not load is placed as a square of one pixel.
  const int32_t bw = std::max(backdropPicture_.width, 1), bh = std::max(backdropPicture_.height, 1);
  RenderContext& context = Context();
  context.PlacePicture(width, height, bw, bh, ballMode_);
  UpdateBall();

  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  const QuadCorners fitted =
      ScaleQuadToBackBuffer(FitPictureQuad(static_cast<uint32_t>(bw), static_cast<uint32_t>(bh), w, h), w, h);
  const QuadBox f = BoxOf(fitted);
  zoomX_ = context.ZoomScaleX(), zoomY_ = context.ZoomScaleY();
  // Converts picture pixels to screen pixels: an offset of 10 at zoom 2, for a picture 400 wide
  // shown 800 wide, becomes 10 × 2 × 2 = 40.
  offsetX_ = context.ZoomOffsetX() * zoomX_ * f.w / static_cast<float>(bw);
  offsetY_ = context.ZoomOffsetY() * zoomY_ * f.h / static_cast<float>(bh);

  const QuadCorners zoomed = ScaleQuad(fitted, zoomX_, zoomY_);
  // Scaling about the origin moves the corner too, and the first two terms put it back. With x0 =
  // 100 and zoom 2 the corner goes to 200, and 100 − 200 brings it back to 100 before the offset
  // is added.
  WriteScreenQuad(backdropQuad_,
                  TranslateQuad(zoomed, f.x0 - zoomX_ * f.x0 + offsetX_, f.y0 - zoomY_ * f.y0 + offsetY_));
  const QuadBox z = BoxOf(zoomed);
  const float barWidth = std::trunc(z.x0) + 1, barHeight = std::trunc(z.y0) + 1;
  // The picture's share of the width including both bars: 800 wide with its edge at 100 gives 800
  // ÷ (800 + 2 × 101), about 0.798. The extra pixel keeps the share just below 1 even without
  // bars.
  fitX_ = z.w / (z.w + 2 * barWidth);
  fitY_ = z.h / (z.h + 2 * barHeight);

  const float isx = context.InverseScaleX(), isy = context.InverseScaleY();
  const float bx = context.OffsetX() * isx * z.w / static_cast<float>(bw);
  const float by = context.OffsetY() * isy * z.h / static_cast<float>(bh);
  // Dividing by the zoom takes out the scale already in the quad, leaving the fitted quad scaled
  // by the context's inverse scale alone.
  const QuadCorners shown = TranslateQuad(ScaleQuad(zoomed, isx / zoomX_, isy / zoomY_), f.x0 - isx * f.x0 + bx,
                                          f.y0 - isy * f.y0 + by);
  const QuadBox s = BoxOf(shown);
  // Truncating and adding 1 rounds the bar up past a fractional edge: at 100.4 it is 101 wide, so
  // no gap shows beside the picture.
  const QuadCorners left = RectangleQuad(std::trunc(s.x0) + 1, s.h);
  const QuadCorners top = RectangleQuad(s.w, std::trunc(s.y0) + 1);
  MoveColourQuad(bars_[0], left);
  MoveColourQuad(bars_[1], TranslateQuad(left, s.x0 + s.w, 0));
  MoveColourQuad(bars_[2], top);
  MoveColourQuad(bars_[3], TranslateQuad(top, 0, s.h + s.y0));
  // The depth and lens factor depend on zoomX_ and fitY_, so they are computed again now that both
  // hold their new values.
  UpdateBall();
}

void DS_GlassBallLight::Update(float time) {
  DS_2D_Light::Update(time);
  // Placement is repeated at each update because the zoom and offsets are read from the context,
  // where they can change during play.
  SetScreenSize(ScreenWidth(), ScreenHeight());
  const int32_t mode = spinMode_.Value();
  // Mode 0 leaves before touching the clock, so a still ball does not disturb the phase the others
  // share.
  if (mode == 0) {
    sway_ = 0;
    return;
  }
  SpinClock& spin = BallSpin();
  if (!spin.started) spin.last = time, spin.started = true;
  spin.keeper = this;
  // At a converted speed of 1, a phase step of 1 takes 16 units of time and a full period 32. When
  // several balls update with the same time, only the first advances the phase, since `last` then
  // equals `time` for the rest.
  spin.phase += (time - spin.last) * spinSpeed_.Converted() * 0.0625f;
  spin.phase -= kSpinPeriod * std::floor(spin.phase / kSpinPeriod);
  if (mode == 1 || mode == 2) {
    sway_ = 0;
    const D3DSURFACE_DESC desc = GetBackBufferDesc();
    const auto bw = static_cast<float>(desc.Width), bh = static_cast<float>(desc.Height);
    const float f = ScrollFraction(spin.phase, mode);
    // Two copies one screen width apart leave no gap: at a width of 1000 and a fraction of 0.25
    // they start at 250 and −750 and meet at 250.
    WriteScreenQuad(scroll_[0], TranslateQuad(RectangleQuad(bw, bh), bw * f, 0));
    WriteScreenQuad(scroll_[1], TranslateQuad(RectangleQuad(bw, bh), -(1 - f) * bw, 0));
  } else if (mode == 3) {
    sway_ = SwayOf(spin.phase);
  }
  spin.last = time;
}

void DS_GlassBallLight::RebaseTime(float shift) {
  DS_2D_Light::RebaseTime(shift);
  // The spin's last time is the process's: it moves once, with the ball that
  // updated it last (or, when that one is gone, with the first ball here).
  SpinClock& spin = BallSpin();
  if (!spin.keeper) spin.keeper = this;
  // Were two balls each to subtract a shift of 100, `last` would end up 100 too low and the next
  // phase step would be that much too long.
  if (spin.keeper == this) spin.last -= shift;
}

// Called twice a frame. The world, view and projection come out the same both times, so all layers
// of the ball line up; `lens` changes only the texture matrix, which looks up the slide when true
// and the backdrop when false.
void DS_GlassBallLight::BallTransforms(bool lens) {
  IDirect3DDevice9* device = CurrentDevice();
  if (!device) return;
  const D3DSURFACE_DESC desc = GetBackBufferDesc();
  const float bw = std::max(static_cast<float>(desc.Width), 1.0f), bh = std::max(static_cast<float>(desc.Height), 1.0f);
  const float sw = static_cast<float>(std::max(ScreenWidth(), 1)), sh = static_cast<float>(std::max(ScreenHeight(), 1));
  const POINT position = ballPosition_.Value();
  // The zoom works about −250, the edge of a field 500 wide: position 0 at zoom 2 becomes 250 × 2
  // − 250 = 250. The depth ratio keeps the ball at the same place on screen when its size moves
  // the camera.
  float ex = (((static_cast<float>(position.x) + 250) * zoomX_ - 250) + offsetX_ * 500 / bw / fitX_) *
             (view_.depth / -600);
  // Divided by +600 where x uses −600, which flips the sign: positions count downwards, world y
  // upwards.
  float ey = (((static_cast<float>(position.y) + 250) * zoomY_ - 250) + offsetY_ * 500 / bh / fitY_) *
             (view_.depth / 600);
  const bool backdropPicture = backdropOn_.Value() == 1;
  if (backdropPicture) {
    ey = fitY_ * ey;
    ex = (sw / sh) * ex * fitX_;
  }
  float b = 0, v = 0, s = fitY_;
  if (lens) {
    // The halving is done in whole numbers, so lens 5 counts as 2 and gives 1.48; lens 100 gives
    // 1.
    const float k = 1.5f - static_cast<float>(lens_.Value() / 2) * 0.02f * 0.5f;
    // A picture taller than wide has an integer ratio of 0; it counts as 1.
    const int32_t ratio = PictureHeight() > 0 ? PictureWidth() / PictureHeight() : 1;
    const auto l = static_cast<float>(std::max(ratio, 1));
    v = ey / bh * k;
    b = view_.swayAmplitude * sway_ - (ex / bw * k) / l;
    s = view_.lensScale;
  }
  D3DXMATRIX world, view, projection, p;
  D3DXMatrixTranslation(&world, ex, ey, 0);
  const D3DXVECTOR3 eye(0, 0, view_.depth), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, kQuarterPi, sw / sh, 1.0f, 3000);
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);

  // The aspect must be that of the image being looked up: the slide for the lens pass, the
  // backdrop picture for the mask over it.
  const bool slideAspect = lens || !backdropPicture;
  const float aw = static_cast<float>(slideAspect ? PictureWidth() : backdropPicture_.width);
  const float ah = static_cast<float>(slideAspect ? PictureHeight() : backdropPicture_.height);
  D3DXMatrixPerspectiveFovLH(&p, kQuarterPi, aw > 0 && ah > 0 ? aw / ah : 1.0f, 1.0f, 3000);
  const D3DXVECTOR3 translation(view._41, view._42, view._43);
  const float d = D3DXVec3Length(&translation) * s;
  // The square faces the camera at one constant depth, so a single divisor serves for all of it
  // and no projected texture coordinates are needed. A larger `s` acts like a greater distance and
  // shrinks the part looked up.
  const float wd = p._33 * d + p._34;
  texture_ = D3DXMATRIX(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  // Maps camera-space x to a range around 0; the row below does the same for y, negated because v
  // runs downwards. With size 100, lens 0, zoom and fit 1 and the ball centred, its edge at 256
  // lands about 0.33 from the middle of the slide's height.
  texture_._11 = 0.5f * p._11 / wd;
  texture_._22 = -0.5f * p._22 / wd;
  // Dropping whole turns is invisible because stage 1 wraps: a shift of −0.125 becomes 1.375,
  // which samples the same texel as 0.375.
  texture_._41 = (b - std::floor(b)) + 0.5f;
  texture_._42 = v + 0.5f;
  device->SetTransform(D3DTS_TEXTURE1, &texture_);
  device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  // The lookup uses the camera-space position, so the second coordinate set in the vertices is
  // ignored.
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION | 1);
}

void DS_GlassBallLight::DrawScreenTextured(const ScreenQuad& quad) const {
  IDirect3DDevice9* device = CurrentDevice();
  if (!device || !quad.buffer) return;
  device->SetTexture(0, quad.texture.Get());
  device->SetVertexShader(nullptr);
  device->SetFVF(kScreenFvf);
  device->SetStreamSource(0, quad.buffer.Get(), 0, sizeof(ScreenVertex));
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

void DS_GlassBallLight::DrawBall(IDirect3DVertexBuffer9* buffer) const {
  IDirect3DDevice9* device = CurrentDevice();
  if (!device || !buffer) return;
  device->SetVertexShader(nullptr);
  device->SetFVF(kBallFvf);
  device->SetStreamSource(0, buffer, 0, sizeof(BallVertex));
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

void DS_GlassBallLight::FinishFrame() {
  IDirect3DDevice9* device = CurrentDevice();
  if (!device) return;
  // The scrolled copies, the backdrop and the refracted square are all opaque; blending starts
  // with the highlights.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  const int32_t mode = spinMode_.Value();
  if (mode == 1 || mode == 2) {
    // The finished slide, drawn shifted into the other target.
    IDirect3DTexture9* slide = Targets().SwapTargets();
    for (auto& quad : scroll_) {
      quad.texture = ComPtr<IDirect3DTexture9>::Share(slide);
      DrawScreenTextured(quad);
    }
  }
  // The ball's texture: the slide itself, or its scrolled copy when the block above ran.
  IDirect3DTexture9* image = EndTargets(false).Current();
  DrawScreenTextured(backdropQuad_);

  BallTransforms(true);
  device->SetTexture(0, bumpMap_.Get());
  device->SetTexture(1, image);
  // Stage 0 adds no colour here: it reads the bump map and displaces the coordinates with which
  // stage 1 samples the slide.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  DrawBall(ball_.Get());

  // Has to follow the refracted draw and precede the mask, which starts from the texture_ this
  // call leaves behind.
  BallTransforms(false);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  // Left bound, the slide would replace the highlights' colour, since stage 1 selects its own
  // texture.
  device->SetTexture(1, nullptr);
  if (highlightOn_.Value() != 0 && highlightTexture_) {
    device->SetTexture(0, highlightTexture_.Get());
    DrawBall(ball_.Get());
  }
  if (secondHighlightOn_.Value() != 0 && secondHighlightTexture_) {
    device->SetTexture(0, secondHighlightTexture_.Get());
    DrawBall(ball_.Get());
  }

  // The mask paints the backdrop back over the square's corners, looked up
  // where the backdrop quad put it.
  device->SetTexture(0, mask_.Get());
  device->SetTexture(1, backdropQuad_.texture.Get());
  const float bw = static_cast<float>(std::max(GetBackBufferDesc().Width, 1u));
  const float bh = static_cast<float>(std::max(GetBackBufferDesc().Height, 1u));
  D3DXMATRIX t = texture_;
  // Inverts the backdrop quad's zoom and offset so that the painted corners continue the backdrop
  // around them: with no offset and zoom 2, the centre 0.5 becomes 0.25.
  t._11 = t._11 / zoomX_;
  t._22 = t._22 / zoomY_;
  t._41 = (t._41 - offsetX_ / bw / fitX_) / zoomX_;
  t._42 = (t._42 - offsetY_ / bh / fitY_) / zoomY_;
  device->SetTransform(D3DTS_TEXTURE1, &t);
  DrawBall(ball_.Get());

  device->SetTexture(1, nullptr);
  // Drawn after the mask, which would otherwise paint the backdrop over the part of the stand that
  // overlaps the square.
  if (standOn_.Value() != 0 && standTexture_) {
    device->SetTexture(0, standTexture_.Get());
    DrawBall(standBuffer_.Get());
  }
  device->SetTexture(0, nullptr);
  // The bars come last so that they also cover any part of the ball or stand that reaches beyond
  // the fitted picture.
  if (backdropOn_.Value() == 1 && ballMode_ == Fit) {
    for (const auto& bar : bars_) DrawColourQuad(bar);
  }
}

}  // namespace gd
