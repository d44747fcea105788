/*
 * Works out where the picture lies on the screen and turns that into the matrices, quads and black
 * bars that drawing uses. PlacePicture does the main work: it fits the picture, moves the bars and
 * sets placement, zoom, view and projection, which WorldProduct later chains behind an object's
 * own matrix. CreateBars has to run before PlacePicture, since new bars cover the whole back
 * buffer until they are moved. SetCameraView needs the picture size that PlacePicture stores.
 */
#include "runtime/RenderContext.h"

#include <cmath>
#include <cstdlib>

#include "platform/renderer/CurrentDevice.h"
#include "runtime/SceneState.h"

namespace gd {

QuadCorners RectangleQuad(float w, float h) { return EdgesQuad(0, 0, w, h); }

QuadCorners EdgesQuad(float left, float top, float right, float bottom) {
  // Only x and y are set; z stays 1, which WriteCorners stores as the rhw, and u and v keep their
  // defaults.
  QuadCorners q;
  q.corner[0].x = left, q.corner[0].y = bottom;
  q.corner[1].x = left, q.corner[1].y = top;
  q.corner[2].x = right, q.corner[2].y = bottom;
  q.corner[3].x = right, q.corner[3].y = top;
  return q;
}

D3DSURFACE_DESC GetBackBufferDesc() {
  D3DSURFACE_DESC desc{};
  IDirect3DDevice9* device = CurrentDevice();
  if (!device) return desc;
  ComPtr<IDirect3DSurface9> backBuffer;
  if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Put()))) backBuffer->GetDesc(&desc);
  return desc;
}

QuadCorners BackBufferQuad() {
  const D3DSURFACE_DESC desc = GetBackBufferDesc();
  return RectangleQuad(static_cast<float>(desc.Width), static_cast<float>(desc.Height));
}

QuadCorners FitPictureQuad(uint32_t pictureWidth, uint32_t pictureHeight, float w, float h) {
  // A missing picture (0 × 0) is fitted as a square rather than divided by.
  const float pw = static_cast<float>(pictureWidth ? pictureWidth : 1);
  const float ph = static_cast<float>(pictureHeight ? pictureHeight : 1);
  const float r = ph / pw;
  float e, c, left, top;
  // For a 1000 × 500 picture in 800 × 600, r is 0.5 and h / w is 0.75, so the width is the limit:
  // e = 800, c = 400, top = 100.
  if (h / w < r) {
    e = h / r, c = h, left = (w - e) * 0.5f, top = 0;
  } else {
    e = w, c = w * r, left = 0, top = (h - c) * 0.5f;
  }
  return EdgesQuad(left, top, left + e, top + c);
}

QuadCorners ScaleQuadToBackBuffer(QuadCorners quad, float w, float h) {
  const D3DSURFACE_DESC desc = GetBackBufferDesc();
  return ScaleQuad(quad, static_cast<float>(desc.Width) / w, static_cast<float>(desc.Height) / h);
}

QuadCorners TranslateQuad(QuadCorners quad, float dx, float dy) {
  for (auto& c : quad.corner) c.x += dx, c.y += dy;
  return quad;
}

QuadCorners ScaleQuad(QuadCorners quad, float fx, float fy) {
  for (auto& c : quad.corner) c.x *= fx, c.y *= fy;
  return quad;
}

namespace {

// The corners of `quad` as pre-transformed vertices: its z becomes the rhw.
void WriteCorners(IDirect3DVertexBuffer9* buffer, const QuadCorners& quad, const D3DCOLOR* colour) {
  ColourVertex* v = nullptr;
  if (!buffer || FAILED(buffer->Lock(0, 0, reinterpret_cast<void**>(&v), 0))) return;
  for (size_t i = 0; i < 4; ++i) {
    v[i].x = quad.corner[i].x, v[i].y = quad.corner[i].y, v[i].z = 0, v[i].rhw = quad.corner[i].z;
    if (colour) v[i].colour = *colour;
  }
  buffer->Unlock();
}

}  // namespace

ScreenQuad MakeColourQuad(const QuadCorners& corners, D3DCOLOR colour) {
  ScreenQuad quad;
  IDirect3DDevice9* device = CurrentDevice();
  if (!device || FAILED(device->CreateVertexBuffer(4 * sizeof(ColourVertex), D3DUSAGE_WRITEONLY, kColourVertexFvf,
                                                   D3DPOOL_MANAGED, quad.buffer.Put(), nullptr))) {
    return quad;
  }
  WriteCorners(quad.buffer.Get(), corners, &colour);
  return quad;
}

void MoveColourQuad(ScreenQuad& quad, const QuadCorners& corners) { WriteCorners(quad.buffer.Get(), corners, nullptr); }

void SetColourQuadAlpha(ScreenQuad& quad, uint8_t alpha) {
  ColourVertex* v = nullptr;
  if (!quad.buffer || FAILED(quad.buffer->Lock(0, 0, reinterpret_cast<void**>(&v), 0))) return;
  for (size_t i = 0; i < 4; ++i) v[i].colour = (v[i].colour & 0x00FFFFFF) | (D3DCOLOR{alpha} << 24);
  quad.buffer->Unlock();
}

SceneGeometry& Geometry() {
  return CurrentScene().Geometry();
}

RenderContext& Context() {
  return CurrentScene().Context();
}

void RenderContext::PlacePicture(int32_t w, int32_t h, int32_t pictureWidth, int32_t pictureHeight,
                                 PicturePosition mode) {
  mode_ = mode;
  pictureWidth_ = pictureWidth;
  pictureHeight_ = pictureHeight;
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // Fitted in screen units, then scaled to back-buffer pixels: 1000 × 500 on a 1600 × 1200 screen
  // with an 800 × 600 back buffer gives x0 = 0, y0 = 100, wp = 800, hp = 400.
  const QuadCorners fitted = ScaleQuadToBackBuffer(
      FitPictureQuad(static_cast<uint32_t>(pictureWidth), static_cast<uint32_t>(pictureHeight), fw, fh), fw, fh);
  const float x0 = fitted.corner[1].x, y0 = fitted.corner[1].y;
  const float wp = fitted.corner[3].x - x0, hp = fitted.corner[0].y - y0;
  fitted_ = {x0, y0, wp, hp};

  // Bars, one pixel wider so that no gap shows at the picture's edge.
  const auto bx = static_cast<float>(std::trunc(x0) > 0 ? std::trunc(x0) + 1 : std::trunc(x0));
  const auto by = static_cast<float>(std::trunc(y0) > 0 ? std::trunc(y0) + 1 : std::trunc(y0));
  // The fit leaves room on one axis at most, so at least one pair of bars has no thickness. With
  // y0 = 100 the top bar is 101 high and the bottom one starts at 500.
  const QuadCorners left = RectangleQuad(bx, std::trunc(hp));
  const QuadCorners top = RectangleQuad(std::trunc(wp), by);
  MoveColourQuad(bars_[0], left);
  MoveColourQuad(bars_[1], TranslateQuad(left, x0 + wp, 0));
  MoveColourQuad(bars_[2], top);
  MoveColourQuad(bars_[3], TranslateQuad(top, 0, y0 + hp));

  D3DXMatrixIdentity(&world_);
  const D3DXVECTOR3 eye(0, 0, -1), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view_, &eye, &at, &up);
  // Bottom is fh and top is 0, which makes y run downwards; coordinates are in units of w × h,
  // whatever the back buffer's size.
  D3DXMatrixOrthoOffCenterLH(&projection_, 0, fw, fh, 0, -5000, 5000);

  const D3DSURFACE_DESC desc = GetBackBufferDesc();
  const float bw = static_cast<float>(desc.Width), bh = static_cast<float>(desc.Height);
  const float pw = static_cast<float>(pictureWidth ? pictureWidth : 1);
  const float ph = static_cast<float>(pictureHeight ? pictureHeight : 1);
  // Scales picture pixels to screen units along the side that fills the screen: bw and bh cancel
  // out, leaving fh / ph or fw / pw, in the example above 1600 / 1000 = 1.6. The offsets are
  // converted back from back-buffer pixels as well, so y0 = 100 becomes ty = 200.
  const float s = y0 == 0 ? (fh / bh) * (bh / ph) : (fw / bw) * (bw / pw);
  const float tx = x0 / (bw / fw), ty = y0 / (bh / fh);
  D3DXMATRIX scale, translation;
  D3DXMatrixScaling(&scale, s, s, 1);
  D3DXMatrixTranslation(&translation, tx, ty, 0);
  D3DXMatrixMultiply(&placement_, &scale, &translation);
  ApplyTransforms();

  float sx = 1, sy = 1;
  if (mode == Fill) {
    // Fill enlarges both axes by what the axis with bars needs to reach the edges, in the example
    // (200 + 400) / 400 = 1.5. The Stretch modes work out each axis by itself, giving 1 and 1.5.
    sx = sy = x0 != 0 ? (2 * x0 + wp) / wp : (2 * y0 + hp) / hp;
  } else if (mode == Stretch || mode == StretchNoCamera) {
    sx = (2.0f * x0 + wp) / wp;
    sy = (2.0f * y0 + hp) / hp;
  }
  // Keeps the zoom centred. The offset is applied before the scaling, hence the division by sx: at
  // 1.5 and a width of 1000 it is about -166.7, and the middle stays at (500 - 166.7) × 1.5 = 500.
  const float ox = (1 - sx) * 0.5f * static_cast<float>(pictureWidth) / sx;
  const float oy = (1 - sy) * 0.5f * static_cast<float>(pictureHeight) / sy;
  D3DXMatrixScaling(&zoomScale_, sx, sy, 1);
  inverseScaleX_ = 1 / sx, inverseScaleY_ = 1 / sy;
  offsetX_ = ox, offsetY_ = oy;
  D3DXMatrixTranslation(&zoomOffset_, ox, oy, 0);
}

void RenderContext::ApplyTransforms() const {
  IDirect3DDevice9* device = CurrentDevice();
  if (!device) return;
  device->SetTransform(D3DTS_WORLD, &world_);
  device->SetTransform(D3DTS_VIEW, &view_);
  device->SetTransform(D3DTS_PROJECTION, &projection_);
}

D3DXMATRIX RenderContext::WorldProduct(const D3DXMATRIX& object) const {
  // Vectors are rows in D3DX, so the leftmost matrix acts first: the object, the camera, the
  // picture position's zoom, then the placement on the screen. Reordering the factors would change
  // the result.
  D3DXMATRIX m = object;
  if (mode_ != StretchNoCamera) m *= camera_;
  m *= zoomOffset_;
  m *= zoomScale_;
  m *= placement_;
  return m;
}

void RenderContext::SetObjectWorld(const D3DXMATRIX& object) const {
  const D3DXMATRIX world = WorldProduct(object);
  // Leaves world_ alone, so ApplyTransforms brings the identity back.
  if (IDirect3DDevice9* device = CurrentDevice()) device->SetTransform(D3DTS_WORLD, &world);
}

D3DXMATRIX RenderContext::ObjectTransform(const D3DXMATRIX& object) const {
  return WorldProduct(object) * view_ * projection_;
}

void RenderContext::SetCameraView(float zoom, float panX, float panY) {
  // At zoom 2 and width 1000, ox is -250. Pan 0 keeps the middle in place, pan -1 shifts nothing
  // and so holds the left edge, and pan 1 shifts by -500 and holds the right edge. Zoom must not
  // be 0.
  const float ox = (1 - zoom) * 0.5f * static_cast<float>(pictureWidth_) / zoom;
  const float oy = (1 - zoom) * 0.5f * static_cast<float>(pictureHeight_) / zoom;
  D3DXMATRIX translation, scale;
  D3DXMatrixTranslation(&translation, (panX + 1) * ox, (panY + 1) * oy, 0);
  D3DXMatrixScaling(&scale, zoom, zoom, 1);
  D3DXMatrixMultiply(&camera_, &translation, &scale);
}

D3DXMATRIX RenderContext::Combined() const { return camera_ * zoomOffset_ * zoomScale_; }
float RenderContext::ZoomScaleX() const { return Combined()._11; }
float RenderContext::ZoomScaleY() const { return Combined()._22; }
float RenderContext::ZoomOffsetX() const {
  const D3DXMATRIX c = Combined();
  // _41 has already been scaled, so dividing by the scale gives the offset in picture pixels.
  return c._41 / c._11;
}
float RenderContext::ZoomOffsetY() const {
  const D3DXMATRIX c = Combined();
  return c._42 / c._22;
}

void RenderContext::CreateBars() {
  const QuadCorners whole = BackBufferQuad();
  for (auto& bar : bars_) bar = MakeColourQuad(whole, 0xFF000000);
}

void RenderContext::DrawBars() const {
  IDirect3DDevice9* device = CurrentDevice();
  if (mode_ != Fit || !device) return;
  // The bars have no texture, so their colour must come from the vertices; the arguments are set
  // back to the texture after the loop.
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  for (const auto& bar : bars_) {
    if (!bar.buffer) continue;
    device->SetVertexShader(nullptr);
    device->SetFVF(kColourVertexFvf);
    device->SetStreamSource(0, bar.buffer.Get(), 0, sizeof(ColourVertex));
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  }
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

int Rand() { return std::rand() % 32768; }
// Both ends can come up, as Rand reaches 0 and 32767. RandomRange with b below a simply runs
// downwards.
float RandomUnit(float x) { return static_cast<float>(Rand()) / 32767.0f * x; }
float RandomRange(float a, float b) { return a + RandomUnit(b - a); }
float Sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float Cos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }

D3DXMATRIX UniformScaling(float s) {
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, s, s, s);
  return m;
}

D3DXMATRIX TranslationOf(const D3DXVECTOR3& v) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, v.x, v.y, v.z);
  return m;
}

namespace {
// Degrees to radians, which the D3DX rotations take: 180 becomes about 3.1416.
constexpr float kDegrees = 2 * 3.1415927f / 360;
}

D3DXMATRIX RotationXDegrees(float degrees) {
  D3DXMATRIX m;
  D3DXMatrixRotationX(&m, degrees * kDegrees);
  return m;
}
D3DXMATRIX RotationYDegrees(float degrees) {
  D3DXMATRIX m;
  D3DXMatrixRotationY(&m, degrees * kDegrees);
  return m;
}
D3DXMATRIX RotationZDegrees(float degrees) {
  D3DXMATRIX m;
  D3DXMatrixRotationZ(&m, degrees * kDegrees);
  return m;
}

}  // namespace gd
