#pragma once
// DS_2D_Light: the layer of a slide and the base of every layer variant. It
// shows the slide's background picture through the camera, places it with
// the user's picture position, and offers the slide's runtime objects the
// draw services they render through. When objects need the image drawn so far
// (screen effects), the layer draws into a pair of its own textures and hands
// each such object the image before it.
//
// Stored part: the background picture link (version 2 on) and the camera
// (version 3 on); variants store their own fields first and then this part as
// a base-class section.

#include <cstdint>
#include <memory>
#include <vector>

#include "document/FileLink.h"
#include "document/Item.h"
#include "params/Controllers.h"
#include "platform/renderer/D3DXEffect.h"
#include "runtime/Camera.h"
#include "runtime/Counted.h"
#include "runtime/Frame.h"
#include "runtime/MeshItem.h"
#include "runtime/RenderContext.h"
#include "runtime/RuntimeObject.h"

namespace gd {

namespace DX_V {
// The vertex of every sprite quad: position in picture pixels (y down), a
// D3DCOLOR, one texture coordinate pair.
struct PCT {
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};
static_assert(sizeof(PCT) == 24);
inline constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
}  // namespace DX_V

// What a sprite stream hands the layer to be drawn: indexed quads of PCT
// vertices in picture pixels, the texture of its current frame, an optional
// overlay texture drawn over them in a second pass, and its blending.
struct SpriteStream {
  D3DXMATRIX world;  // the stream's own transform (identity for flat streams)
  IDirect3DVertexBuffer9* vertices = nullptr;
  IDirect3DIndexBuffer9* indices = nullptr;
  D3DPRIMITIVETYPE primitiveType = D3DPT_TRIANGLELIST;
  UINT vertexCount = 0;
  UINT triangleCount = 0;
  IDirect3DTexture9* texture = nullptr;
  IDirect3DTexture9* overlay = nullptr;
  int32_t blend = 0;  // 0: alpha blending; otherwise additive
};

// The loaded background picture.
struct LayerPicture {
  ComPtr<IDirect3DTexture9> texture;
  int32_t width = 0, height = 0;
  float aspect = 1.0f;
};

// Two render-target textures the slide is drawn into when screen effects need
// the image drawn before them.
class LayerTargets {
 public:
  void CreateTargets(UINT width, UINT height);
  void BeginTargetPass();
  // Continues in the other texture; answers the image just finished.
  IDirect3DTexture9* SwapTargets();
  void EndTargetPass(bool clear);
  void ReleaseTargets();
  IDirect3DTexture9* Current() const { return current_.Get(); }

 private:
  // Makes texture `index` if it is not there yet; it becomes the current one.
  void MakeTexture(int index);

  ComPtr<IDirect3DTexture9> current_;
  std::array<ComPtr<IDirect3DTexture9>, 2> texture_;
  ComPtr<IDirect3DSurface9> savedTarget_, savedDepth_;
  UINT width_ = 0, height_ = 0;
  int index_ = 0;
};

class DS_2D_Light : public Stored<DS_2D_Light, DS_IOF_Item> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_2D_Light";
  static constexpr uint32_t kVersion = 3;
  // The default background: picture 5 of the shared library.
  static constexpr std::u16string_view kLibrary = u"brindle.dll";
  static constexpr int64_t kDefaultPicture = 5;

  DS_2D_Light();
  ~DS_2D_Light() override;
  DS_2D_Light(const DS_2D_Light&) = delete;
  DS_2D_Light& operator=(const DS_2D_Light&) = delete;

  template <class F>
  void Fields(F& f) {
    if (f.Since(2)) f.Link("picture", picture_);
    if (f.Since(3)) f.Object("camera", camera_);
  }

  // --- Draw services for runtime objects
  // Draws a stream of sprite quads: modulated by their vertex colours, alpha
  // blended (blend 0) or added (otherwise), then the overlay texture over the
  // same quads. A stream without a texture or geometry draws nothing.
  virtual void DrawSpriteStream(const SpriteStream& stream);
  // Draws a position-and-texture quad frame through every pass of an effect
  // whose technique and parameters the caller has set.
  virtual void DrawWithEffect(const DS_Frame& quad, ID3DXEffect* effect);
  // Draws every instance of a mesh, culling by each instance's face flag;
  // a two-sided mesh is alpha blended and drawn again with the other winding.
  virtual void DrawMeshArray(const MeshItem& mesh);
  // Draws every instance of a mesh alpha blended, by its texture alone, once
  // with each winding culled.
  virtual void DrawMeshTwoSided(const MeshItem& mesh);
  // The texture screen effects read as the image so far.
  virtual IDirect3DTexture9* SceneTextureSlot() const { return sceneTexture_.Get(); }
  // Whether what is drawn so far is the layer picture just as the plain
  // layer's background drew it, nothing over it yet: an object that redraws
  // the picture rectangle then changes nothing where it draws the picture
  // as it is.
  bool ImageIsPicture() const { return imageIsPicture_; }
  virtual const DS_Frame& BackgroundQuad() const { return backgroundQuad_; }
  virtual int32_t PictureWidth() const { return loaded_.width; }
  virtual int32_t PictureHeight() const { return loaded_.height; }

  // --- Life of the layer
  virtual void CreateDeviceObjects();
  virtual void ResetDeviceObjects();
  virtual void LoseDeviceObjects();
  virtual void FinishFrame();
  virtual void DrawBackground();
  virtual void Update(float time);
  // The play time passed to Update from now on is `shift` seconds less for
  // the same moment: every play time the layer keeps moves back with it.
  virtual void RebaseTime(float shift) { camera_.RebaseTime(shift); }
  virtual void SetScreenSize(int32_t width, int32_t height);
  virtual void SetPicturePosition(PicturePosition mode);
  virtual bool IsPanning() const { return camera_.IsPanning(); }
  virtual void DrawColourQuad(const ScreenQuad& quad);
  virtual void DrawTexturedQuad(const ScreenQuad& quad);
  virtual void BeginTargets();
  // Back to the screen; answers the targets (whose current texture is the finished image).
  virtual LayerTargets& EndTargets(bool clear);
  // True for variants that draw a full-screen pass of their own in FinishFrame.
  virtual bool HasOwnPass() const { return false; }
  virtual void ReloadPicture();
  // Each layer class answers the next three for itself.
  // Whether the layer can look different from one frame to the next. The
  // plain layer changes only while its camera pans.
  virtual bool MayChange() const;
  // Whether the background drawn covers every pixel of the screen, so that
  // clearing the screen before it changes nothing (with the Fit position the
  // bars cover what the picture leaves free).
  virtual bool CoversScreen() const;
  // Whether DrawBackground draws the picture alone, just as the plain layer
  // does (see ImageIsPicture).
  virtual bool BackgroundIsPicture() const { return true; }

  // Draws the slide's runtime objects, last to first, feeding screen effects
  // the image drawn before them; `targetsNeeded` as counted by the slideshow.
  void DrawObjects(const std::vector<Counted<DS_ABObj>>& objects, int targetsNeeded);

  DS_ImageFileLink& Picture() { return picture_; }
  DSM_Camera& Camera() { return camera_; }
  const LayerPicture& LoadedPicture() const { return loaded_; }
  int32_t ScreenWidth() const { return screenWidth_; }
  int32_t ScreenHeight() const { return screenHeight_; }

 protected:
  // The pair of render targets, for variants that swap them in their own pass.
  LayerTargets& Targets() { return targets_; }

 private:
  void LoadPicture();

  DS_ImageFileLink picture_;
  DSM_Camera camera_;
  DS_Frame backgroundQuad_;
  LayerPicture loaded_;
  ComPtr<IDirect3DTexture9> sceneTexture_;
  bool imageIsPicture_ = false;
  PicturePosition savedPosition_ = Fit;
  LayerTargets targets_;
  ControlSet<DS_2D_Light> listeners_{this};
  int32_t screenWidth_ = 0, screenHeight_ = 0;
};

}  // namespace gd
