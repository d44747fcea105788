// The device's damage tracking: what each draw's pixels depend on, where it
// lands, and which parts of the back buffer a frame must draw.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/renderer/D3DXMath.h"
#include "platform/renderer/Device.h"
#include "platform/renderer/VertexLayout.h"

namespace {

// Above this share of the back buffer a frame is drawn whole: drawing it in
// pieces would save little and repeat each draw per piece. Measured on the
// demo's still-camera slides at 1920 × 1080 with the software rasteriser:
// 40 % draws frames of "Autumn square" and "Glass ball" whole that cost 15 to
// 20 % less in pieces; 80 % costs the same as 60 %.
constexpr double kWholeFrameShare = 0.6;
// At most this many damage rectangles; more are joined. Measured as above:
// with 8, "Autumn square" joins its falling leaves into 54 % of the screen
// against 36 % with 16, and costs 14 % more a frame; 32 gains nothing more.
constexpr size_t kMaxDamageRects = 16;
// The software rasteriser works on squares of this size, counted from the
// target's first row, and takes one of two ways through a square by all
// that is drawn into it; the two round differently (by a level or two), so
// a sprite moving into a square changes pixels of it that it does not
// cover. The back buffer is therefore drawn again in whole squares, which
// then take the way they take in a frame drawn whole. On other hardware a
// square more or less costs little.
constexpr LONG kRasterTile = 64;
// The frames of window changes kept for a window's back buffer older than
// the frame shown last; an older one is written whole.
constexpr size_t kWindowHistory = 3;

float FloatOf(DWORD bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

void IDirect3DDevice9::SetDamageTracking(bool on) {
  damage_.tracking = on;
  InvalidateDamage();
  // Effects tell their values only while tracking is on: what they told
  // before may be out of date (an effect not yet told is drawn whole).
  damage_.effectUniforms.clear();
  damage_.pass = Damage::Pass::None;
  damage_.share = 1.0;
}

void IDirect3DDevice9::InvalidateDamage() {
  for (BackBuffer& buffer : backBuffers_) buffer.damage.lastValid = false;
  damage_.lastWindowValid = false;
}

void IDirect3DDevice9::BeginDamageProbe() {
  for (BackBuffer& buffer : backBuffers_) {
    BufferDamage& d = buffer.damage;
    d.current.clear();
    d.rerun = d.whole = d.drawn = false;
    d.copies.reset();
  }
  damage_.pass = damage_.tracking && !lost_ ? Damage::Pass::Probe : Damage::Pass::None;
  // Drawing begins in the back buffer selected.
  Selected().drawn = true;
}

void IDirect3DDevice9::EndDamageProbe() {
  if (damage_.pass != Damage::Pass::Probe) return;
  // The probe ends where drawing on the window began: the frame is drawn
  // again from the back buffer.
  LeaveWindow();
  copied_ = false;
  const RECT whole{0, 0, static_cast<LONG>(parameters_.BackBufferWidth),
                   static_cast<LONG>(parameters_.BackBufferHeight)};
  // Each back buffer the frame draws into is compared with the frame it holds.
  int64_t drawnArea = 0, area = 0;
  for (BackBuffer& buffer : backBuffers_) {
    BufferDamage& d = buffer.damage;
    if (!d.drawn) continue;
    std::vector<RECT> rects;
    if (d.lastValid && !d.whole && !d.rerun) {
      rects = gd::UnmatchedBounds(d.last, d.current, whole);
      for (RECT& r : rects) r = gd::SnappedToGrid(r, kRasterTile);
      rects = gd::MergedRects(std::move(rects), whole, kMaxDamageRects);
    } else {
      rects = {whole};
    }
    const int64_t drawn = gd::TotalArea(rects);
    d.whole = d.rerun || static_cast<double>(drawn) > kWholeFrameShare * static_cast<double>(gd::RectArea(whole));
    d.rects = d.whole ? std::vector<RECT>{whole} : std::move(rects);
    drawnArea += d.whole ? gd::RectArea(whole) : drawn;
    area += gd::RectArea(whole);
  }
  damage_.share = area > 0 ? static_cast<double>(drawnArea) / static_cast<double>(area) : 1.0;
  // The back buffer selected last goes onto the window at Present, by the
  // copies in force, unless it went before.
  if (!Selected().copies) Selected().copies = presentCopies_;
  // The window changes in parts when it shows the last frame at its size,
  // each back buffer copied onto it holding its last frame, not drawn whole
  // and going by the same copies: where the back buffers' damage lands
  // (worked out at each copy, see PlanWindowCopy), and what drawing on it
  // changed.
  const std::pair<int, int> windowSize = context_->WindowSize();
  const RECT window{0, 0, windowSize.first, windowSize.second};
  damage_.windowInParts = damage_.lastWindowValid && windowSize == damage_.lastWindowSize;
  damage_.windowDrawn.clear();
  damage_.windowAge = 0;
  if (damage_.windowInParts) {
    damage_.windowDrawn = gd::UnmatchedBounds(damage_.lastWindow, damage_.currentWindow, window);
    damage_.windowAge = context_->BufferAge();
  }
  damage_.lastWindowSize = windowSize;
  damage_.lastWindow.swap(damage_.currentWindow);
  damage_.currentWindow.clear();
  damage_.lastWindowValid = true;
  for (BackBuffer& buffer : backBuffers_) {
    BufferDamage& d = buffer.damage;
    if (!d.drawn) continue;
    d.windowInParts = d.lastValid && !d.whole && d.copies == d.lastCopies;
    d.lastCopies = d.copies;
    d.last.swap(d.current);
    d.current.clear();
    d.lastValid = true;
  }
  damage_.pass = Damage::Pass::Draw;
}

void IDirect3DDevice9::PlanWindowCopy(int windowWidth, int windowHeight) {
  if (damage_.windowCopies++ == 0) {
    damage_.windowRects.clear();
    damage_.windowCopied.clear();
    damage_.windowAllChanged = damage_.windowAllCopied = false;
  }
  damage_.windowAllChanged |=
      damage_.pass != Damage::Pass::Draw || !damage_.windowInParts || !Selected().windowInParts;
  const RECT window{0, 0, windowWidth, windowHeight};
  if (damage_.windowAllChanged) {
    damage_.windowRects.clear();
  } else {
    // What this copy changes: the damage of the back buffer copied, through
    // the copies in force, and what drawing on the window changes.
    std::vector<RECT> changed = WindowDamageOf(Selected().rects, windowWidth, windowHeight);
    changed.insert(changed.end(), damage_.windowDrawn.begin(), damage_.windowDrawn.end());
    changed.insert(changed.end(), damage_.windowRects.begin(), damage_.windowRects.end());
    damage_.windowRects = gd::MergedRects(std::move(changed), window, kMaxDamageRects);
    // Nothing changed at all: still a rectangle, as an empty list means the whole window.
    if (damage_.windowRects.empty()) damage_.windowRects = {RECT{0, 0, 1, 1}};
  }
  // The window's back buffer holds the frame shown `windowAge` frames ago:
  // the changes of the frames shown since are written again as well.
  std::vector<RECT> copied = gd::ChangesSince(damage_.windowRects, damage_.windowHistory, damage_.windowAge);
  damage_.windowAllCopied |= copied.empty();
  if (damage_.windowAllCopied) {
    damage_.windowCopied.clear();
    return;
  }
  // A later copy of the frame (another scene's, into other destinations)
  // writes within what the earlier ones did as well, so that drawing on the
  // window meets freshly copied pixels wherever it is drawn.
  copied.insert(copied.end(), damage_.windowCopied.begin(), damage_.windowCopied.end());
  damage_.windowCopied = gd::MergedRects(std::move(copied), window, kMaxDamageRects);
}

void IDirect3DDevice9::NoteWindowShown() {
  // What this frame changed is what a back buffer one frame older misses.
  auto& history = damage_.windowHistory;
  history.insert(history.begin(), damage_.windowAllChanged ? std::vector<RECT>{} : damage_.windowRects);
  if (history.size() > kWindowHistory) history.pop_back();
  damage_.windowCopies = 0;
  damage_.windowCopied.clear();
  damage_.windowAllCopied = false;
}

std::vector<RECT> IDirect3DDevice9::WindowDamageOf(const std::vector<RECT>& backBufferDamage, int windowWidth,
                                                   int windowHeight) const {
  if (windowWidth <= 0 || windowHeight <= 0) return {};
  const auto backWidth = static_cast<LONG>(parameters_.BackBufferWidth);
  const auto backHeight = static_cast<LONG>(parameters_.BackBufferHeight);
  // The copies' sources in the back buffer's own pixels, as the copy scales them.
  std::vector<gd::PresentCopy> copies = presentCopies_;
  LONG sourceWidth = static_cast<LONG>(presentSourceWidth_), sourceHeight = static_cast<LONG>(presentSourceHeight_);
  if (copies.empty()) {
    copies = {gd::PresentCopy{RECT{0, 0, backWidth, backHeight}, RECT{0, 0, windowWidth, windowHeight}}};
    sourceWidth = backWidth, sourceHeight = backHeight;
  }
  std::vector<RECT> out;
  for (const gd::PresentCopy& copy : copies) {
    const RECT s{static_cast<LONG>(int64_t{copy.source.left} * backWidth / sourceWidth),
                 static_cast<LONG>(int64_t{copy.source.top} * backHeight / sourceHeight),
                 static_cast<LONG>(int64_t{copy.source.right} * backWidth / sourceWidth),
                 static_cast<LONG>(int64_t{copy.source.bottom} * backHeight / sourceHeight)};
    const RECT& d = copy.destination;
    if (gd::IsEmptyRect(s) || gd::IsEmptyRect(d)) continue;
    const double sx = static_cast<double>(d.right - d.left) / (s.right - s.left);
    const double sy = static_cast<double>(d.bottom - d.top) / (s.bottom - s.top);
    for (const RECT& r : backBufferDamage) {
      // A scaled copy filters each window pixel from the source pixels
      // around it: a changed source pixel reaches one pixel further.
      const RECT grown{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
      const RECT in = gd::Intersection(grown, s);
      if (gd::IsEmptyRect(in)) continue;
      const RECT mapped{d.left + static_cast<LONG>(std::floor((in.left - s.left) * sx)) - 1,
                        d.top + static_cast<LONG>(std::floor((in.top - s.top) * sy)) - 1,
                        d.left + static_cast<LONG>(std::ceil((in.right - s.left) * sx)) + 1,
                        d.top + static_cast<LONG>(std::ceil((in.bottom - s.top) * sy)) + 1};
      const RECT kept = gd::Intersection(mapped, d);
      if (!gd::IsEmptyRect(kept)) out.push_back(kept);
    }
  }
  // A frame that changed nothing of the back buffer still needs a rectangle
  // to tell "none" from "all".
  if (out.empty()) out.push_back(RECT{0, 0, 1, 1});
  return out;
}

IDirect3DDevice9::Target IDirect3DDevice9::CurrentTarget() const {
  if (onWindow_) return Target::Window;
  return renderTarget_ == backBuffer_ ? Target::BackBuffer : Target::Offscreen;
}

RECT IDirect3DDevice9::DrawBox() const {
  const D3DVIEWPORT9& v = state_.viewport;
  RECT box{static_cast<LONG>(v.X), static_cast<LONG>(v.Y), static_cast<LONG>(v.X + v.Width),
           static_cast<LONG>(v.Y + v.Height)};
  if (state_.render[D3DRS_SCISSORTESTENABLE]) box = gd::Intersection(box, state_.scissor);
  return box;
}

RECT IDirect3DDevice9::VertexBounds(D3DPRIMITIVETYPE type, const uint8_t* vertices, size_t count, UINT stride) const {
  const RECT box = DrawBox();
  if (count == 0) return RECT{};
  bool pretransformed = false, withW = false;
  D3DXMATRIX combined;
  if (effectProgram_) {
    // An effect's vertices land where the matrix it places them with puts
    // (x, y, z, 1); where its shader places them itself, anywhere.
    const auto found = damage_.effectUniforms.find(effectProgram_);
    if (found == damage_.effectUniforms.end() || !found->second.placing) return box;
    combined = *found->second.placing;
  } else {
    pretransformed = (state_.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    withW = gd::LayoutOf(state_.fvf).positionSize == 4;
    D3DXMATRIX worldView;
    D3DXMatrixMultiply(&worldView, reinterpret_cast<const D3DXMATRIX*>(&state_.world),
                       reinterpret_cast<const D3DXMATRIX*>(&state_.view));
    D3DXMatrixMultiply(&combined, &worldView, reinterpret_cast<const D3DXMATRIX*>(&state_.projection));
  }
  const auto& m = combined.m;
  const D3DVIEWPORT9& v = state_.viewport;
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (size_t i = 0; i < count; ++i) {
    float p[4] = {0, 0, 0, 1};
    std::memcpy(p, vertices + i * stride, (withW ? 4 : 3) * sizeof(float));
    float sx, sy;
    if (pretransformed) {
      // Screen positions, pixel centres on integers; a vertex behind the
      // eye (reciprocal w not above 0) is clipped in ways not worked out here.
      if (!(p[3] > 0.0f)) return box;
      sx = p[0] + gd::kColumnOffset, sy = p[1] + gd::kRowOffset;
    } else {
      const float w = p[0] * m[0][3] + p[1] * m[1][3] + p[2] * m[2][3] + p[3] * m[3][3];
      if (!(w > 1e-6f)) return box;  // near or behind the eye: clipped, place unknown
      const float cx = (p[0] * m[0][0] + p[1] * m[1][0] + p[2] * m[2][0] + p[3] * m[3][0]) / w;
      const float cy = (p[0] * m[0][1] + p[1] * m[1][1] + p[2] * m[2][1] + p[3] * m[3][1]) / w;
      sx = static_cast<float>(v.X) + (cx + 1.0f) * 0.5f * static_cast<float>(v.Width) + gd::kColumnOffset;
      sy = static_cast<float>(v.Y) + (1.0f - cy) * 0.5f * static_cast<float>(v.Height) + gd::kRowOffset;
    }
    if (!std::isfinite(sx) || !std::isfinite(sy)) return box;
    x0 = std::min(x0, sx), x1 = std::max(x1, sx), y0 = std::min(y0, sy), y1 = std::max(y1, sy);
  }
  // Rasterising reaches the pixels whose centres the shape covers; a margin
  // of two pixels takes in rounding, wide lines and point sizes up to it.
  float margin = 2.0f;
  if (type == D3DPT_POINTLIST) margin += std::max(FloatOf(state_.render[D3DRS_POINTSIZE]), 1.0f) * 0.5f;
  // Clamped first: far outside, the box decides.
  auto clamp = [](float f) { return std::clamp(f, -1e6f, 1e6f); };
  const RECT bounds{static_cast<LONG>(std::floor(clamp(x0 - margin))),
                    static_cast<LONG>(std::floor(clamp(y0 - margin))), static_cast<LONG>(std::ceil(clamp(x1 + margin))),
                    static_cast<LONG>(std::ceil(clamp(y1 + margin)))};
  return gd::Intersection(bounds, box);
}

uint64_t IDirect3DDevice9::StateSignature() const {
  gd::SignatureHash h;
  h.Value(state_.render).Value(state_.stage).Value(state_.sampler).Value(state_.textureMatrix);
  // Screen vertices drawn without an effect are neither transformed nor lit:
  // the transforms, lights and material that the draws before them left
  // (a moving sprite's placement, say) do not decide their pixels.
  const bool screenVertices = !effectProgram_ && (state_.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
  if (!screenVertices) {
    h.Value(state_.world).Value(state_.view).Value(state_.projection);
    for (const gd::LightSlot& slot : state_.lights) h.Value(slot.light).Value(slot.enabled);
    h.Value(state_.material);
  }
  h.Value(state_.viewport).Value(state_.scissor).Value(state_.fvf);
  for (const IDirect3DBaseTexture9* base : textures_) {
    const auto* texture = static_cast<const IDirect3DTexture9*>(base);
    h.Value(texture ? texture->ContentId() : 0).Value(texture ? texture->Width() : 0);
    h.Value(texture ? texture->Height() : 0).Value(texture ? texture->GetLevelCount() : 0);
  }
  const bool depth = state_.render[D3DRS_ZENABLE] != D3DZB_FALSE;
  h.Value(depth && depthStencil_ ? depthStencil_->depthContentId_ : 0);
  h.Value(effectProgram_);
  if (effectProgram_) {
    const auto found = damage_.effectUniforms.find(effectProgram_);
    h.Value(found != damage_.effectUniforms.end() ? found->second.hash : 0);
  }
  h.Value(onWindow_);
  const IDirect3DTexture9* target = renderTarget_ ? renderTarget_->Texture() : nullptr;
  h.Value(target ? target->Format().opaqueAlpha : false);
  return h.Result();
}

uint64_t IDirect3DDevice9::DrawSignature(D3DPRIMITIVETYPE type, const uint8_t* vertices, size_t vertexBytes,
                                         const uint8_t* indices, size_t indexBytes, uint64_t call) const {
  gd::SignatureHash h;
  h.Value(StateSignature()).Value(type).Value(call).Value(vertexBytes).Value(indexBytes);
  if (vertexBytes) h.Bytes(vertices, vertexBytes);
  if (indexBytes) h.Bytes(indices, indexBytes);
  return h.Result();
}

void IDirect3DDevice9::NoteDrawnInto(uint64_t signature, bool writesDepth) {
  IDirect3DTexture9* target = renderTarget_ ? renderTarget_->Texture() : nullptr;
  if (target) target->contentId_ = gd::SignatureHash().Value(target->contentId_).Value(signature).Result();
  if (writesDepth && depthStencil_) {
    depthStencil_->depthContentId_ =
        gd::SignatureHash().Value(depthStencil_->depthContentId_).Value(signature).Result();
  }
}
