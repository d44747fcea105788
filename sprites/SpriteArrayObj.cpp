/*
 * Turns a sprite description into textured quads: each update steps the description's clock, moves
 * the sprite records, then writes their quads into a vertex buffer that drawing hands to the
 * layer. The description's count is bound to the building of the buffers; updating and drawing
 * both compare it with the vertex count and stop when the two differ. The picture frame and the
 * sheet frame belong to the whole object, so its sprites all show the same image.
 */
#include "sprites/SpriteArrayObj.h"

#include <cstring>
#include <limits>
#include <utility>

#include "platform/renderer/CurrentDevice.h"
#include "runtime/Layer.h"

namespace gd {

DS_SpriteArrayObj::DS_SpriteArrayObj(std::unique_ptr<DS_BaseSpriteProp> description)
    : description_(std::move(description)) {
  picture_ = description_->PictureEntry();
  const DS_ImageFileLink& overlay = description_->Overlay();
  if (DS_DocResManager* manager = DS_DocResManager::Current();
      manager && (!overlay.Path().empty() || overlay.Number() != 0)) {
    // Only the first frame's texture is kept, so a multi-frame overlay does not animate.
    const ImageEntry& entry = manager->GetImage(overlay.Key());
    if (!entry.frames.empty()) overlay_ = entry.frames.front().texture;
  }
  // Builds the buffers and the first sprites now, and again on every change of the count.
  controls_.BindValue(description_->Count(), &DS_SpriteArrayObj::Resize);
}

DS_SpriteArrayObj::~DS_SpriteArrayObj() = default;

void DS_SpriteArrayObj::Resize(uint32_t count) {
  // 16-bit indices reach kMaxSprites quads; a larger count is refused like a
  // count of 0, so a damaged document cannot exhaust memory.
  if (count < 1 || count > kMaxSprites) return;
  vertices_.Reset();
  indices_.Reset();
  // The counts are set even when there is no device or a buffer fails. Update then still moves the
  // sprites and stops at its check for a null vertex buffer. The buffers are kept only as a pair:
  // any failure below drops both.
  vertexCount_ = 4 * count;
  triangleCount_ = 2 * count;
  IDirect3DDevice9* device = CurrentDevice();
  if (device) {
    if (SUCCEEDED(device->CreateVertexBuffer(vertexCount_ * sizeof(DX_V::PCT), D3DUSAGE_WRITEONLY, DX_V::kFvf,
                                             D3DPOOL_MANAGED, vertices_.Put(), nullptr)) &&
        SUCCEEDED(device->CreateIndexBuffer(6 * count * sizeof(uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                            D3DPOOL_MANAGED, indices_.Put(), nullptr))) {
      uint16_t* index = nullptr;
      if (SUCCEEDED(indices_->Lock(0, 0, reinterpret_cast<void**>(&index), 0)) && index) {
        for (uint32_t j = 0; j < count; ++j) {
          // The corners are numbered as WriteQuad lays them out, and both triangles share corners
          // 1 and 2. Quad 1 gets 4, 5, 6 and 6, 5, 7. With 16384 quads the last index is 65535,
          // the largest a uint16_t holds.
          const auto v = static_cast<uint16_t>(4 * j);
          const uint16_t quad[6] = {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2),
                                    static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 1),
                                    static_cast<uint16_t>(v + 3)};
          std::memcpy(index + 6 * j, quad, sizeof quad);
        }
        indices_->Unlock();
      } else {
        vertices_.Reset();
        indices_.Reset();
      }
    } else {
      vertices_.Reset();
      indices_.Reset();
    }
  }
  DS_BaseSpriteProp& description = *description_;
  while (sprites_.size() < count) {
    Sprite& sprite = sprites_.emplace_back();
    ResetSprite(sprite, description);
    sprite.lastEvent = 0;
    sprite.phase = 1;
    sprite.phaseRate = RandomSign() * description.TwinkleRate();
    // The colour is worked out while the phase is still 1, which matters to variants that never
    // colour again, such as grass. InitSprite comes last so that it can replace these defaults, as
    // fog does with a random phase.
    ColourSprite(description, sprite);
    description.InitSprite(sprite);
  }
}

bool DS_SpriteArrayObj::AdvancePicture(float clock) {
  if (picture_.frameTimes.empty() || picture_.frames.empty()) return false;
  const size_t current = static_cast<size_t>(currentFrame_);
  // Frame times beyond the frames (or missing ones) never hold a frame up.
  const float time = current < picture_.frameTimes.size() ? picture_.frameTimes[current] : 0.0f;
  if (!(time < clock - lastFrameSwitch_)) return false;
  // The switch time becomes the current clock, not the time the frame was due, so a late update
  // moves on by one frame and skips none. The last frame wraps round: with 3 frames, 2 is followed
  // by 0.
  lastFrameSwitch_ = clock;
  currentFrame_ = static_cast<int32_t>((current + 1) % picture_.frames.size());
  return true;
}

void DS_SpriteArrayObj::RebaseTime(float shift) {
  description_->RebaseTime(shift);
  // Surplus records beyond the count are shifted too, because Update keeps moving them.
  for (Sprite& sprite : sprites_) description_->RebaseSprite(sprite, shift);
}

void DS_SpriteArrayObj::Update(float time) {
  wroteQuads_ = false;
  DS_BaseSpriteProp& description = *description_;
  const uint32_t count = description.Count().Value();
  if (vertexCount_ / 4 != count) return;  // the buffers are being rebuilt
  // The clock must step first: MoveSprite reads the new Step and Clock.
  description.Advance(time);
  for (Sprite& sprite : sprites_) description.MoveSprite(sprite);
  const float clock = description.Clock();
  const bool frameChanged = AdvancePicture(clock);
  // A frame-locked description still moves its sprites on every update, but the new positions
  // reach the buffer only when the picture changes frame.
  if (description.FrameLocked().Value() != 0 && !frameChanged) return;
  if (!vertices_) return;
  DX_V::PCT* quads = nullptr;
  if (FAILED(vertices_->Lock(0, 0, reinterpret_cast<void**>(&quads), 0)) || !quads) return;
  for (uint32_t i = 0; i < count && i < sprites_.size(); ++i) WriteQuad(quads + 4 * i, sprites_[i], clock);
  vertices_->Unlock();
  wroteQuads_ = true;
}

void DS_SpriteArrayObj::WriteQuad(DX_V::PCT* quad, const Sprite& s, float clock) {
  DS_BaseSpriteProp& description = *description_;
  // Picture y grows downwards, so with the default axes this is the top left corner. A centre of
  // (100, 100) with half extents 10 and 20 gives (90, 80), and the four corners become (90, 120),
  // (90, 80), (110, 120) and (110, 80).
  const D3DXVECTOR3 corner = s.position - s.right * s.halfWidth - s.up * s.halfHeight;
  const D3DXVECTOR3 a = s.right * (2 * s.halfWidth);
  const D3DXVECTOR3 b = s.up * (2 * s.halfHeight);
  const D3DXVECTOR3 corners[4] = {corner + b, corner, corner + a + b, corner + a};

  const bool flipH = description.FlipHorizontal().Value() != 0;
  const bool flipV = description.FlipVertical().Value() != 0;
  float uL = flipH ? 1.0f : 0.0f, uR = flipH ? 0.0f : 1.0f;
  const float vT = flipV ? 1.0f : 0.0f, vB = flipV ? 0.0f : 1.0f;
  if (description.SheetAnimated()) {
    // A rate of 0 (or less) means an infinite period: the sheet stays on its frame.
    const float rate = description.SheetRate();
    const float period = rate > 0 ? 1.0f / rate : std::numeric_limits<float>::infinity();
    // This runs for each quad, but the first one to switch sets the time to the clock, so the rest
    // of the same update see no time passed and use the same frame. A switch time ahead of the
    // clock is pulled back, or the sheet would stand still until the clock caught up.
    if (period < clock - lastSheetSwitch_) {
      sheetFrame_ = description.NextFrame(sheetFrame_);
      lastSheetSwitch_ = clock;
    } else if (lastSheetSwitch_ > clock) {
      lastSheetSwitch_ = clock;
    }
    const auto n = static_cast<float>(description.SheetFrames() > 0 ? description.SheetFrames() : 1);
    // Each frame is an equal slice of the width: frame 1 of 4 spans 0.25 to 0.5. This overwrites
    // the flipped values set above, so the flip is applied again by swapping.
    uL = static_cast<float>(sheetFrame_) / n;
    uR = static_cast<float>(sheetFrame_ + 1) / n;
    if (flipH) std::swap(uL, uR);
  }
  const float u[4] = {uL, uL, uR, uR};
  const float v[4] = {vB, vT, vB, vT};
  for (int k = 0; k < 4; ++k) quad[k] = {corners[k].x, corners[k].y, corners[k].z, s.colour, u[k], v[k]};
}

void DS_SpriteArrayObj::Draw(DS_2D_Light& layer) {
  // A count the buffers were not made for (0, or more than kMaxSprites)
  // shows no sprites rather than the last written quads frozen on screen.
  if (vertexCount_ / 4 != description_->Count().Value()) return;
  SpriteStream stream;
  stream.world = frame_.current;
  stream.vertices = vertices_.Get();
  stream.indices = indices_.Get();
  stream.primitiveType = D3DPT_TRIANGLELIST;
  stream.vertexCount = vertexCount_;
  stream.triangleCount = triangleCount_;
  const size_t frame = static_cast<size_t>(currentFrame_);
  if (frame < picture_.frames.size()) stream.texture = picture_.frames[frame].texture.Get();
  stream.overlay = overlay_.Get();
  stream.blend = description_->Blend().Value();
  layer.DrawSpriteStream(stream);
}

// Outlines are an editing aid; the player draws none.
void DS_SpriteArrayObj::DrawOutline(DS_2D_Light&, bool) {}

}  // namespace gd
