#pragma once
// DS_SpriteArrayObj: the runtime object of every sprite description. It owns
// a copy of its description, a list of sprite records that the copy's
// InitSprite/MoveSprite move, and one vertex and index buffer holding a quad
// per drawn sprite, drawn through the layer's DrawSpriteStream.
//
// Variants never derive from this class: they derive from DS_BaseSpriteProp
// (sprites/BaseSpriteProp.h), whose CreateObject makes one of these. An
// object may be marked as an outline candidate (SetOutline) for the layer's
// outline drawing.
//
// The sprite list grows with the count and never shrinks: after a decrease
// the surplus records keep moving but only the first `count` are drawn, and
// an increase draws them again without re-initialising them.

#include <cstdint>
#include <deque>
#include <memory>

#include "document/ResourceManager.h"
#include "params/Controllers.h"
#include "runtime/Frame.h"
#include "runtime/Layer.h"
#include "runtime/RuntimeObject.h"
#include "sprites/BaseSpriteProp.h"
#include "sprites/Sprite.h"

namespace gd {

class DS_SpriteArrayObj : public DS_ABObj {
 public:
  // The most quads one stream draws: its indices are 16-bit.
  static constexpr uint32_t kMaxSprites = 16384;

  explicit DS_SpriteArrayObj(std::unique_ptr<DS_BaseSpriteProp> description);
  ~DS_SpriteArrayObj() override;
  DS_SpriteArrayObj(const DS_SpriteArrayObj&) = delete;
  DS_SpriteArrayObj& operator=(const DS_SpriteArrayObj&) = delete;

  void Draw(DS_2D_Light& layer) override;
  void DrawOutline(DS_2D_Light& layer, bool selected) override;
  void Update(float time) override;
  void SyncArea() override { description_->SyncArea(); }
  void RebaseTime(float shift) override;
  bool HitTest(float x, float y) const override { return description_->HitTest(x, y); }

  // Makes room for `count` quads and appends new, initialised sprites until
  // the list holds at least `count`. A count below 1 changes nothing.
  void Resize(uint32_t count);

  DS_BaseSpriteProp& Description() { return *description_; }
  const std::deque<Sprite>& Sprites() const { return sprites_; }
  std::deque<Sprite>& Sprites() { return sprites_; }
  const ImageEntry& Picture() const { return picture_; }
  int32_t CurrentFrame() const { return currentFrame_; }
  int32_t SheetFrame() const { return sheetFrame_; }
  UINT VertexCount() const { return vertexCount_; }
  // Whether the last update wrote the quads.
  bool WroteQuads() const { return wroteQuads_; }
  bool Outline() const { return outline_; }
  void SetOutline(bool outline) { outline_ = outline; }

 private:
  // Advances the multi-frame picture; true when the frame changed.
  bool AdvancePicture(float clock);
  void WriteQuad(DX_V::PCT* quad, const Sprite& sprite, float clock);

  std::unique_ptr<DS_BaseSpriteProp> description_;
  DS_Frame frame_;  // the stream's transform (identity)
  ComPtr<IDirect3DVertexBuffer9> vertices_;
  ComPtr<IDirect3DIndexBuffer9> indices_;
  UINT vertexCount_ = 0;
  UINT triangleCount_ = 0;
  ImageEntry picture_;  // a copy: frames, frame times and size
  int32_t currentFrame_ = 0;
  float lastFrameSwitch_ = 0;
  ComPtr<IDirect3DTexture9> overlay_;
  int32_t sheetFrame_ = 0;
  float lastSheetSwitch_ = 0;
  bool outline_ = false;
  bool wroteQuads_ = false;
  std::deque<Sprite> sprites_;  // deque: records keep their addresses as it grows
  ControlSet<DS_SpriteArrayObj> controls_{this};
};

}  // namespace gd
