#pragma once
// DS_GlassBallLight: a layer that shows its whole slide (picture, camera and
// objects) inside a glass ball standing in front of a backdrop. The slide is
// drawn into the layer's targets; the ball is a square in a perspective view,
// textured with the slide through a hemisphere bump map (the refraction) and
// trimmed to a circle by a mask that paints the backdrop back over the
// square's corners; highlights and a stand may be drawn over it. The backdrop
// is a vertical colour gradient or a second picture. The slide inside the
// ball may scroll sideways or sway, so that the ball seems to turn.
//
// Stored part (version 1): the highlight, second highlight, stand and
// backdrop links; spin speed; ball position; ball size and lens; highlight,
// second highlight, stand and backdrop-picture switches and the spin mode;
// the gradient's top and bottom colours; then the plain layer's section.

#include <array>
#include <cstdint>

#include "runtime/Layer.h"

namespace gd {

// The ball's view: camera depth, the depth factor of its texture projection
// and the sway amplitude, from the ball size (percent), the lens value, the
// backdrop's horizontal zoom and its vertical fit.
struct BallView {
  float depth = -600;
  float lensScale = 1.0f;
  float swayAmplitude = 0;
};
BallView ComputeBallView(uint32_t size, uint32_t lens, float zoomX, float fitY);

// The spin: a phase that grows with play time (shared by every ball in the
// process), the sway of mode 3 and the scroll offset of modes 1 and 2.
float SwayOf(float phase);
// The fraction of the screen width the slide image is moved right by, 0..1
// (mode 1 scrolls left, mode 2 right).
float ScrollFraction(float phase, int32_t mode);
// Both repeat every kSpinPeriod of phase, so the phase is kept below it: it
// stays as exact after weeks as in the first minute.
inline constexpr float kSpinPeriod = 2;
struct SpinClock {
  float phase = 0;  // 0 ≤ phase < kSpinPeriod
  float last = 0;   // the play time of the last update
  bool started = false;
  // The ball that moves `last` when the play time is rebased: one ball
  // does, however many slides have one.
  const void* keeper = nullptr;
};
SpinClock& BallSpin();

class DS_GlassBallLight : public Stored<DS_GlassBallLight, DS_2D_Light> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_GlassBallLight";
  static constexpr uint32_t kVersion = 1;

  DS_GlassBallLight();
  ~DS_GlassBallLight() override;

  template <class F>
  void Fields(F& f) {
    f.Link("highlight", highlight_);
    f.Link("secondHighlight", secondHighlight_);
    f.Link("stand", stand_);
    f.Link("backdrop", backdrop_);
    f.Param("spinSpeed", spinSpeed_, Placement::Set);
    f.Param("ballPosition", ballPosition_);
    f.Param("ballSize", ballSize_);
    f.Param("lens", lens_);
    f.Param("highlightOn", highlightOn_);
    f.Param("secondHighlightOn", secondHighlightOn_);
    f.Param("standOn", standOn_);
    f.Param("backdropPictureOn", backdropOn_);
    f.Param("spinMode", spinMode_);
    f.Param("gradientTop", gradientTop_);
    f.Param("gradientBottom", gradientBottom_);
    f.template Section<DS_2D_Light>(*this);
  }

  void CreateDeviceObjects() override;
  void ResetDeviceObjects() override;
  void LoseDeviceObjects() override;
  void FinishFrame() override;
  void Update(float time) override;
  void RebaseTime(float shift) override;
  void SetScreenSize(int32_t width, int32_t height) override;
  void SetPicturePosition(PicturePosition mode) override;
  bool HasOwnPass() const override { return true; }
  // The ball spins and follows the camera; the picture is shown only inside it, over the backdrop.
  bool MayChange() const override { return true; }
  bool CoversScreen() const override { return false; }
  bool BackgroundIsPicture() const override { return false; }

  DS_ImageFileLink& Highlight() { return highlight_; }
  DS_ImageFileLink& SecondHighlight() { return secondHighlight_; }
  DS_ImageFileLink& Stand() { return stand_; }
  DS_ImageFileLink& Backdrop() { return backdrop_; }
  UINTSclaleTo<float>& SpinSpeed() { return spinSpeed_; }
  MediaParamTB<POINT>& BallPosition() { return ballPosition_; }
  MediaParamT<uint32_t>& BallSize() { return ballSize_; }
  MediaParamT<uint32_t>& Lens() { return lens_; }
  MediaParamT<int32_t>& HighlightOn() { return highlightOn_; }
  MediaParamT<int32_t>& SecondHighlightOn() { return secondHighlightOn_; }
  MediaParamT<int32_t>& StandOn() { return standOn_; }
  MediaParamT<int32_t>& BackdropPictureOn() { return backdropOn_; }
  MediaParamT<int32_t>& SpinMode() { return spinMode_; }
  MediaColor& GradientTop() { return gradientTop_; }
  MediaColor& GradientBottom() { return gradientBottom_; }

  const BallView& View() const { return view_; }
  float Sway() const { return sway_; }
  PicturePosition BallMode() const { return ballMode_; }
  float FitX() const { return fitX_; }
  float FitY() const { return fitY_; }
  // The ball's texture matrix as the last ball transforms set it.
  const D3DXMATRIX& TextureMatrix() const { return texture_; }
  IDirect3DTexture9* BumpMap() const { return bumpMap_.Get(); }
  IDirect3DTexture9* Mask() const { return mask_.Get(); }
  IDirect3DTexture9* Gradient() const { return gradient_.Get(); }

 private:
  void GenerateTextures();
  void UpdateBall();
  // Sets the ball's world, view and projection and its texture transform.
  void BallTransforms(bool lens);
  void DrawScreenTextured(const ScreenQuad& quad) const;
  void DrawBall(IDirect3DVertexBuffer9* buffer) const;

  DS_ImageFileLink highlight_, secondHighlight_, stand_, backdrop_;
  UINTSclaleTo<float> spinSpeed_;
  MediaParamTB<POINT> ballPosition_{POINT{0, 0}};
  MediaParamT<uint32_t> ballSize_{100};
  MediaParamT<uint32_t> lens_{0};
  MediaParamT<int32_t> highlightOn_{1};
  MediaParamT<int32_t> secondHighlightOn_{1};
  MediaParamT<int32_t> standOn_{0};
  MediaParamT<int32_t> backdropOn_{0};
  MediaParamT<int32_t> spinMode_{3};
  MediaColor gradientTop_;
  MediaColor gradientBottom_;

  ComPtr<IDirect3DVertexBuffer9> ball_, standBuffer_;
  float sway_ = 0;
  ComPtr<IDirect3DTexture9> bumpMap_, mask_, gradient_;
  LayerPicture backdropPicture_;
  ComPtr<IDirect3DTexture9> highlightTexture_, secondHighlightTexture_, standTexture_;
  std::array<ScreenQuad, 4> bars_;
  ScreenQuad backdropQuad_;
  std::array<ScreenQuad, 2> scroll_;
  BallView view_;
  float fitX_ = 1, fitY_ = 1;
  PicturePosition ballMode_ = Fit;
  float offsetX_ = 0, offsetY_ = 0;
  float zoomX_ = 1, zoomY_ = 1;
  D3DXMATRIX texture_;
};

}  // namespace gd
