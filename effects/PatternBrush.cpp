/*
 * Steps an animated pattern along the effect clock and hands the shader its current frame with a
 * two-by-two transform that tiles, mirrors and turns it. LoadResources fills frames_ from one of
 * two picture sources, Advance moves frameIndex_ through them, and Render reads both.
 */
#include "effects/PatternBrush.h"

#include <algorithm>

namespace gd {
namespace {

// Compares what follows the last dot, lowering A to Z alone, so "Pack.DLL" matches and a path
// without a dot does not.
bool NamesLibrary(const ds_string& path) {
  const auto dot = path.rfind(u'.');
  if (dot == ds_string::npos) return false;
  ds_string extension = path.substr(dot + 1);
  for (auto& c : extension)
    c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
  return extension == u"dll";
}

}  // namespace

DS_PatternBrush::DS_PatternBrush() : StoredWithClone(0.02f, 50, kEffect) {
  zoom_.SetScaling(0.01f, 0.0f);
  zoom_.Set(100);
  offsetX_.SetScaling(-0.01f, 0.0f);
  offsetY_.SetScaling(0.01f, 0.0f);
}

DS_PatternBrush::DS_PatternBrush(const DS_PatternBrush& other)
    : StoredWithClone(other),
      pattern_(other.pattern_),
      flipVertical_(other.flipVertical_),
      flipHorizontal_(other.flipHorizontal_),
      angle_(other.angle_),
      zoom_(other.zoom_),
      offsetX_(other.offsetX_),
      offsetY_(other.offsetY_),
      frames_(other.frames_),
      frameIndex_(other.frameIndex_),
      lastSwitch_(other.lastSwitch_) {}

void DS_PatternBrush::LoadResources(IDirect3DTexture9* mask) {
  DS_FX_Constructor::LoadResources(mask);
  if (DS_DocResManager* manager = DS_DocResManager::Current()) {
    frames_ = NamesLibrary(pattern_.Path()) ? manager->GetLibraryImage(pattern_.Key())
                                            : manager->GetImage(pattern_.Key());
  }
  frameIndex_ = 0;
}

void DS_PatternBrush::Advance(float time) {
  DS_FX_Constructor::Advance(time);
  const float t = Time();
  // A clock that has gone back would keep the difference negative and hold the frame until it
  // caught up, so timing starts afresh here.
  if (t - lastSwitch_ < 0) lastSwitch_ = t;
  const size_t count = std::min(frames_.frameTimes.size(), frames_.frames.size());
  if (count == 0) return;
  // A call moves on by one frame at most and restarts the timing at t: with frame times of 0.1, a
  // call after 0.35 still shows the next frame.
  if (frames_.frameTimes[static_cast<size_t>(frameIndex_) % count] < t - lastSwitch_) {
    lastSwitch_ = t;
    frameIndex_ = static_cast<int32_t>((static_cast<size_t>(frameIndex_) + 1) % count);
  }
}

void DS_PatternBrush::Render(DS_2D_Light& layer) {
  if (frames_.height == 0 || frames_.width == 0) return;
  ID3DXEffect* effect = Effect();
  if (!effect) return;
  if (!frames_.frames.empty()) {
    const size_t index = static_cast<size_t>(frameIndex_) % frames_.frames.size();
    effect->SetTexture("Pattern", frames_.frames[index].texture.Get());
  }
  const auto width = static_cast<float>(static_cast<uint32_t>(layer.PictureWidth()));
  const auto height = static_cast<float>(static_cast<uint32_t>(layer.PictureHeight()));
  const auto pw = static_cast<float>(frames_.width), ph = static_cast<float>(frames_.height);
  const float z = zoom_.Converted();
  const float scale[2] = {pw / ph, 1.0f};
  effect->SetFloatArray("scale", scale, 2);
  const float offset[2] = {offsetX_.Converted(), offsetY_.Converted()};
  effect->SetFloatArray("offset", offset, 2);
  // A layer 1920 wide, a pattern 256 wide and z = 1 give sx = 7.5, and z = 2 gives 3.75; a
  // negative sign mirrors that axis.
  float sx = width / (pw * z), sy = height / (ph * z);
  if (flipHorizontal_.Value() != 0) sx = -sx;
  if (flipVertical_.Value() != 0) sy = -sy;
  const float theta = static_cast<float>(angle_.Value()) * 3.1415927f / 180.0f;
  D3DXMATRIX scaling, rotation, m;
  D3DXMatrixScaling(&scaling, sx, sy, 1);
  D3DXMatrixRotationZ(&rotation, theta);
  // With row vectors the scaling comes first, so m holds sx cos θ, sx sin θ, −sy sin θ, sy cos θ;
  // swapping the factors changes the result once sx and sy differ.
  D3DXMatrixMultiply(&m, &scaling, &rotation);
  const float transform[4] = {m._11, m._12, m._21, m._22};
  effect->SetFloatArray("coord_transf", transform, 4);
  RenderEffect(layer);
}

}  // namespace gd
