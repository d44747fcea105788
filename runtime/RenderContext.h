#pragma once
// Picture placement: the current scene's context (see SceneState.h) that maps picture pixels
// (x right, y down, origin at the picture's top-left) onto the screen through
// the user's picture position, the layer camera's pan and zoom, and the view
// and projection; the black bars of the Fit position; the scene geometry that
// sprites and effects read; screen quads; the shared random helpers.

#include <array>
#include <cstdint>

#include "platform/renderer/Com.h"
#include "platform/renderer/D3DXMath.h"
#include "platform/renderer/Device.h"

namespace gd {

enum PicturePosition : int32_t { Stretch = 0, Fit = 1, Fill = 2, StretchNoCamera = 3 };

// Four corners of a screen rectangle in strip order: bottom-left, top-left,
// bottom-right, top-right; each x, y, z, u, v.
struct QuadCorner {
  float x, y, z, u, v;
};
struct QuadCorners {
  std::array<QuadCorner, 4> corner{{{0, 0, 1, 0, 1}, {0, 0, 1, 0, 0}, {0, 0, 1, 1, 1}, {0, 0, 1, 1, 0}}};
};

QuadCorners RectangleQuad(float w, float h);
QuadCorners EdgesQuad(float left, float top, float right, float bottom);
QuadCorners BackBufferQuad();
// The largest rectangle of the picture's aspect that fits in w × h, centred.
QuadCorners FitPictureQuad(uint32_t pictureWidth, uint32_t pictureHeight, float w, float h);
QuadCorners ScaleQuadToBackBuffer(QuadCorners quad, float w, float h);
QuadCorners TranslateQuad(QuadCorners quad, float dx, float dy);
QuadCorners ScaleQuad(QuadCorners quad, float fx, float fy);
D3DSURFACE_DESC GetBackBufferDesc();

// A vertex of a pre-transformed coloured quad (D3DFVF_XYZRHW | D3DFVF_DIFFUSE).
struct ColourVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
};
inline constexpr DWORD kColourVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// A pre-transformed quad in its own managed vertex buffer.
struct ScreenQuad {
  ComPtr<IDirect3DVertexBuffer9> buffer;
  D3DPRIMITIVETYPE type = D3DPT_TRIANGLESTRIP;
  UINT count = 2;
  ComPtr<IDirect3DTexture9> texture;  // for textured quads
};

// Creates a coloured screen quad with `corners`, colour on all four vertices.
ScreenQuad MakeColourQuad(const QuadCorners& corners, D3DCOLOR colour);
// Moves the corners of a coloured quad, keeping its colours.
void MoveColourQuad(ScreenQuad& quad, const QuadCorners& corners);
// Sets the alpha byte of all four vertex colours.
void SetColourQuadAlpha(ScreenQuad& quad, uint8_t alpha);

struct SceneGeometry {
  float scaleX = 0, scaleY = 0;  // back-buffer size ÷ screen size
  QuadCorners pictureQuad;       // the picture fitted into the screen, back-buffer pixels
  int32_t pictureWidth = 0, pictureHeight = 0;
};
SceneGeometry& Geometry();

class RenderContext {
 public:
  void PlacePicture(int32_t w, int32_t h, int32_t pictureWidth, int32_t pictureHeight, PicturePosition mode);
  void ApplyTransforms() const;
  void SetObjectWorld(const D3DXMATRIX& object) const;
  D3DXMATRIX ObjectTransform(const D3DXMATRIX& object) const;
  void SetCameraView(float zoom, float panX, float panY);
  float ZoomScaleX() const;
  float ZoomScaleY() const;
  float ZoomOffsetX() const;
  float ZoomOffsetY() const;
  void CreateBars();
  void DrawBars() const;

  PicturePosition Mode() const { return mode_; }
  const D3DXMATRIX& Placement() const { return placement_; }
  const D3DXMATRIX& Camera() const { return camera_; }
  const D3DXMATRIX& ZoomScale() const { return zoomScale_; }
  const D3DXMATRIX& ZoomOffset() const { return zoomOffset_; }
  const D3DXMATRIX& View() const { return view_; }
  const D3DXMATRIX& Projection() const { return projection_; }
  const std::array<ScreenQuad, 4>& Bars() const { return bars_; }
  // The picture position's own zoom: 1 ÷ its scale and its offset in picture pixels.
  float InverseScaleX() const { return inverseScaleX_; }
  float InverseScaleY() const { return inverseScaleY_; }
  float OffsetX() const { return offsetX_; }
  float OffsetY() const { return offsetY_; }
  // The fitted picture rectangle (x0, y0, width, height) in back-buffer pixels
  // of the last placement.
  const std::array<float, 4>& Fitted() const { return fitted_; }

 private:
  D3DXMATRIX WorldProduct(const D3DXMATRIX& object) const;
  D3DXMATRIX Combined() const;  // camera × zoomOffset × zoomScale

  D3DXMATRIX placement_ = Identity(), world_ = Identity(), view_ = Identity(), projection_ = Identity();
  D3DXMATRIX zoomScale_ = Identity(), zoomOffset_ = Identity(), camera_ = Identity();
  float inverseScaleX_ = 0, inverseScaleY_ = 0, offsetX_ = 0, offsetY_ = 0;
  std::array<ScreenQuad, 4> bars_;  // left, right, top, bottom
  PicturePosition mode_ = Fit;
  int32_t pictureWidth_ = 0, pictureHeight_ = 0;
  std::array<float, 4> fitted_{};

  static D3DXMATRIX Identity() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
  }
};

// The current scene's, shared by every layer and object of the scene.
RenderContext& Context();

// The scene's random numbers: the C library's rand() narrowed to 0..32767,
// the range scene timings and distributions are made for.
int Rand();
// Rand() / 32767 × x, and a + RandomUnit(b − a).
float RandomUnit(float x);
float RandomRange(float a, float b);
float Sin(float x);
float Cos(float x);
D3DXMATRIX UniformScaling(float s);
D3DXMATRIX TranslationOf(const D3DXVECTOR3& v);
D3DXMATRIX RotationXDegrees(float degrees);
D3DXMATRIX RotationYDegrees(float degrees);
D3DXMATRIX RotationZDegrees(float degrees);

}  // namespace gd
