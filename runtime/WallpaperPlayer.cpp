#include "runtime/WallpaperPlayer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <tuple>

#include "platform/renderer/CurrentDevice.h"

namespace gd {
namespace {

struct IconVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28 bytes
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kIconFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

}  // namespace

void RepairIconAlpha(IconBitmap& bitmap, const IconArea& area) {
  for (int row = std::max(area.top, 0); row <= area.bottom && row < bitmap.height; ++row) {
    uint8_t* pixel = bitmap.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(bitmap.width) * 4;
    for (int column = 0; column < bitmap.width && column <= area.right; ++column, pixel += 4) {
      const bool background = pixel[0] == 1 && pixel[1] == 1 && pixel[2] == 1;
      if (pixel[3] == 0 && !background) pixel[3] = 255;
    }
  }
}

IconArea VisibleArea(const IconBitmap& bitmap) {
  IconArea area{bitmap.width, bitmap.height, -1, -1};
  for (int row = 0; row < bitmap.height; ++row) {
    const uint8_t* pixel = bitmap.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(bitmap.width) * 4;
    int first = -1, last = -1;
    for (int column = 0; column < bitmap.width; ++column) {
      if (pixel[static_cast<size_t>(column) * 4 + 3] != 0) {
        if (first < 0) first = column;
        last = column;
      }
    }
    if (first < 0) continue;
    area.left = std::min(area.left, first);
    area.right = std::max(area.right, last);
    area.top = std::min(area.top, row);
    area.bottom = row;
  }
  if (area.right < 0) return IconArea{};
  return area;
}

WallpaperPlayer::~WallpaperPlayer() { Release(); }

void WallpaperPlayer::SetDocument(SceneDocument document) {
  scene_->SetDocument(std::move(document));
  MakeSceneCurrent(scene_->Document());
  CreateSoundGraph();
}

bool WallpaperPlayer::CreateDevice(const DeviceTarget& target, std::string* error) {
  DXUTSetCallbacks(FrameworkCallbacks{
      nullptr,
      [this] { OnReset(); },
      [this] { OnLost(); },
      [this](double time) {
        if (!Slideshow()) return;
        scene_->Move(time);
        others_.Move(time);
      },
      [this] { RenderFrame(); },
      [this] { return FrameChanged(); },
      [this] { RenderOverlay(); },
  });
  if (!DXUTCreateDevice(target, error)) return false;
  if (iconMode_) CreateIconObjects();
  // The alpha channel of the screen is never written.
  CurrentDevice()->SetRenderState(D3DRS_COLORWRITEENABLE, 7);
  // A player on a window plays the sound tracks (headless rendering stays
  // quiet); the graph belongs to the slideshow, made now or when the document
  // comes. Without it the player runs silent.
  soundWanted_ = target.window != 0;
  CreateSoundGraph();
  return true;
}

void WallpaperPlayer::CreateSoundGraph() {
  // A scene without tracks has nothing to hear: without a graph, the sound
  // framework is not started and its plugins are never loaded.
  DS_SlideShow_Light* slideshow = Slideshow();
  if (soundWanted_ && slideshow && !slideshow->Tracks().empty()) slideshow->CreateSoundGraph();
}

void WallpaperPlayer::CreateIconObjects() {
  IDirect3DDevice9* device = CurrentDevice();
  CreateIconTexture();
  device->CreateVertexBuffer(4 * sizeof(IconVertex), D3DUSAGE_WRITEONLY, kIconFvf, D3DPOOL_MANAGED,
                             iconQuad_.buffer.Put(), nullptr);
}

std::pair<UINT, UINT> WallpaperPlayer::IconImageSize() const {
  // The icons are drawn on the window at its own size, whatever the back
  // buffer's (a smaller rendering scale, or one monitor's size).
  const auto [width, height] = CurrentDevice()->WindowSize();
  if (width > 0 && height > 0) return {static_cast<UINT>(width), static_cast<UINT>(height)};
  const D3DSURFACE_DESC desc = GetBackBufferDesc();
  return {desc.Width, desc.Height};
}

void WallpaperPlayer::CreateIconTexture() {
  // The texture itself is made when icons come, at the size of their part
  // of the image.
  std::tie(iconWidth_, iconHeight_) = IconImageSize();
  iconQuad_.texture.Reset();
  iconRect_ = RECT{};
}

void WallpaperPlayer::PlaceIconQuad() {
  // Screen positions name pixel centres, so a quad on the texture's pixel
  // edges samples each row at its own texels but each column exactly between
  // two. Smoothing blends the two (a pixel takes in its left neighbour);
  // without smoothing the rounding of the texture coordinates would pick
  // either, so a column of the image could show twice and its neighbour not
  // at all. There the quad goes half a pixel left: each column takes its
  // own texel at its centre.
  const float shift = iconFilter_ == 2 ? 0.0f : -0.5f;
  const QuadCorners corners =
      EdgesQuad(static_cast<float>(iconRect_.left) + shift, static_cast<float>(iconRect_.top),
                static_cast<float>(iconRect_.right) + shift, static_cast<float>(iconRect_.bottom));
  IconVertex* v = nullptr;
  if (SUCCEEDED(iconQuad_.buffer->Lock(0, 0, reinterpret_cast<void**>(&v), 0))) {
    for (size_t i = 0; i < 4; ++i) {
      const QuadCorner& c = corners.corner[i];
      v[i] = IconVertex{c.x, c.y, 0, c.z, 0xFFFFFFFF, c.u, c.v};
    }
    iconQuad_.buffer->Unlock();
  }
}

void WallpaperPlayer::ClipIconQuad(const IconArea& visible) {
  const int right = std::min(visible.right, static_cast<int>(iconWidth_) - 1);
  const int bottom = std::min(visible.bottom, static_cast<int>(iconHeight_) - 1);
  iconsVisible_ = right >= visible.left && bottom >= visible.top;
  if (!iconsVisible_) return;
  // With smoothing a pixel takes in its neighbours up and to the left, so
  // the pixels beside the visible part can show it too.
  iconScissor_ = RECT{std::max(visible.left - 1, 0), std::max(visible.top - 1, 0),
                      std::min(right + 2, static_cast<int>(iconWidth_)), std::min(bottom + 2, static_cast<int>(iconHeight_))};
}

void WallpaperPlayer::SetScreenLayout(ScreenLayout layout) {
  layout_ = std::move(layout);
  Invalidate();
  IDirect3DDevice9* device = CurrentDevice();
  if (!device) return;
  device->SetPresentCopies(layout_.copies, layout_.clear, layout_.width, layout_.height);
  // A new back-buffer size goes through a reset, which makes the icon image
  // anew; otherwise the icon image follows here.
  DXUTSetBackBufferSize(layout_.width, layout_.height);
  if (iconQuad_.buffer && IconImageSize() != std::pair{iconWidth_, iconHeight_}) {
    CreateIconTexture();
    iconsVisible_ = false;  // nothing to show until the icon view paints
    if (iconsInvalidated_) iconsInvalidated_();
  }
}

void WallpaperPlayer::SetOwnCopies(std::vector<PresentCopy> copies) {
  if (copies != ownCopies_) Invalidate();
  ownCopies_ = std::move(copies);
}

void WallpaperPlayer::SetIconShown(bool shown) {
  if (shown != iconShown_) Invalidate();
  iconShown_ = shown;
}

void WallpaperPlayer::SetIconFilter(int32_t filter) {
  if (filter == iconFilter_) return;
  Invalidate();
  iconFilter_ = filter;
  if (iconQuad_.buffer) PlaceIconQuad();
}

void WallpaperPlayer::Invalidate() {
  scene_->Invalidate();
  // What the window shows may be gone (uncovered, newly mapped): the next
  // frame is drawn and shown whole.
  if (IDirect3DDevice9* device = CurrentDevice()) device->InvalidateDamage();
}

bool WallpaperPlayer::FrameChanged() const {
  if (!Slideshow()) return scene_->Changed();
  return scene_->Changed() || others_.Changed();
}

float WallpaperPlayer::SecondsUntilChange(double frameTime) const {
  if (!Slideshow()) return std::numeric_limits<float>::infinity();
  return std::min(scene_->SecondsUntilChange(frameTime), others_.SecondsUntilChange(frameTime));
}

void WallpaperPlayer::BuildScene() {
  scene_->Build(picturePosition_);
  if (auto* slideshow = Slideshow()) slideshow->BuildTracks();
}

void WallpaperPlayer::ApplyPicturePosition(PicturePosition mode) {
  picturePosition_ = mode;
  Invalidate();
  scene_->ApplyPicturePosition(mode);
}

void WallpaperPlayer::FadeOutScene() {
  scene_->FadeOut();
}

bool WallpaperPlayer::SceneFadedOut() const {
  return scene_->FadedOut();
}

void WallpaperPlayer::ReplaceDocument(SceneDocument document) {
  if (auto* slideshow = Slideshow()) slideshow->ReleaseSound();
  scene_->Replace(std::move(document), picturePosition_);
  StartOwnScene();
}

void WallpaperPlayer::TakeOwnSceneFromOthers(const std::string& key, std::string ownKey) {
  if (auto* slideshow = Slideshow()) slideshow->ReleaseSound();
  scene_ = others_.Exchange(key, std::move(ownKey), std::move(scene_), ownCopies_);
  StartOwnScene();
}

void WallpaperPlayer::StartOwnScene() {
  MakeSceneCurrent(scene_->Document());
  CreateSoundGraph();
  if (auto* slideshow = Slideshow()) slideshow->BuildTracks();
  Invalidate();
}

void WallpaperPlayer::UpdateIcons(IconBitmap& bitmap, const IconArea& area) {
  if (!iconQuad_.buffer) return;
  RepairIconAlpha(bitmap, area);
  const IconArea visible = VisibleArea(bitmap);
  ClipIconQuad(visible);
  // A wholly transparent image is never drawn, so it needs no texture: its
  // memory goes while the desktop shows no icons.
  if (iconsVisible_) {
    CopyIntoIconTexture(bitmap, visible);
  } else {
    iconQuad_.texture.Reset();
    iconRect_ = RECT{};
  }
  Invalidate();
}

void WallpaperPlayer::CopyIntoIconTexture(const IconBitmap& bitmap, const IconArea& visible) {
  // The texture holds the visible part and the pixels around it that its
  // drawing samples, at the image's own places: the quad over that part
  // samples every pixel as a quad over the whole image would. Sides are
  // rounded up so icons moving a little keep their texture.
  const int width = std::min(bitmap.width, static_cast<int>(iconWidth_));
  const int height = std::min(bitmap.height, static_cast<int>(iconHeight_));
  constexpr int kAround = 2, kStep = 64;
  const int left = std::max(visible.left - kAround, 0), top = std::max(visible.top - kAround, 0);
  const int right = std::min(visible.right + 1 + kAround, width),
            bottom = std::min(visible.bottom + 1 + kAround, height);
  if (right <= left || bottom <= top) return;
  const int textureWidth = std::min((right - left + kStep - 1) / kStep * kStep, width);
  const int textureHeight = std::min((bottom - top + kStep - 1) / kStep * kStep, height);
  const RECT rect{std::min(left, width - textureWidth), std::min(top, height - textureHeight), 0, 0};
  iconRect_ = RECT{rect.left, rect.top, rect.left + textureWidth, rect.top + textureHeight};
  if (!iconQuad_.texture || iconQuad_.texture->Width() != static_cast<UINT>(textureWidth) ||
      iconQuad_.texture->Height() != static_cast<UINT>(textureHeight)) {
    iconQuad_.texture.Reset();
    if (FAILED(CurrentDevice()->CreateTexture(static_cast<UINT>(textureWidth), static_cast<UINT>(textureHeight), 1,
                                              D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                              iconQuad_.texture.Put(), nullptr))) {
      iconsVisible_ = false;
      return;
    }
  }
  // Straight from the image's rows, without a locked copy.
  const size_t pitch = static_cast<size_t>(bitmap.width) * 4;
  iconQuad_.texture->Upload(
      0, bitmap.pixels.data() + static_cast<size_t>(iconRect_.top) * pitch + static_cast<size_t>(iconRect_.left) * 4,
      pitch);
  PlaceIconQuad();
}

IconBitmap WallpaperPlayer::LastFrame() const {
  IconBitmap frame;
  IDirect3DDevice9* device = CurrentDevice();
  if (!device) return frame;
  ComPtr<IDirect3DSurface9> backBuffer, copy;
  device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Put());
  D3DSURFACE_DESC desc;
  backBuffer->GetDesc(&desc);
  if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                 copy.Put(), nullptr)) ||
      FAILED(device->GetRenderTargetData(backBuffer.Get(), copy.Get()))) {
    return frame;
  }
  D3DLOCKED_RECT locked;
  copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  frame.width = static_cast<int>(desc.Width);
  frame.height = static_cast<int>(desc.Height);
  frame.pixels.resize(size_t{desc.Width} * desc.Height * 4);
  for (UINT y = 0; y < desc.Height; ++y) {
    std::memcpy(&frame.pixels[size_t{y} * desc.Width * 4],
                static_cast<const uint8_t*>(locked.pBits) + size_t{y} * static_cast<size_t>(locked.Pitch),
                size_t{desc.Width} * 4);
  }
  copy->UnlockRect();
  // The screen keeps no alpha (it is never written): the frame is opaque.
  for (size_t i = 3; i < frame.pixels.size(); i += 4) frame.pixels[i] = 255;
  return frame;
}

void WallpaperPlayer::RenderFrame() {
  if (!CurrentDevice() || !Slideshow()) return;
  DrawOtherScenes();
  scene_->Draw();
}

void WallpaperPlayer::DrawOtherScenes() {
  if (others_.Empty()) return;
  IDirect3DDevice9* device = CurrentDevice();
  const bool clear = others_.DrawAndCopy(layout_.clear, layout_.width, layout_.height);
  // Every frame sets each scene's copies again: this one's go last.
  device->SetPresentCopies(ownCopies_, clear, layout_.width, layout_.height);
}

void WallpaperPlayer::RenderOverlay() {
  IDirect3DDevice9* device = CurrentDevice();
  auto* slideshow = Slideshow();
  if (!device || !slideshow) return;
  const auto& current = slideshow->Current();
  if (!iconQuad_.buffer || !iconQuad_.texture || !iconShown_ || !iconsVisible_ || !current || !current->Layer()) {
    return;
  }
  const DWORD filter = iconFilter_ == 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
  // The quad covers the part of the image its texture holds; the scissor
  // keeps its drawing to the part that shows.
  device->SetScissorRect(&iconScissor_);
  device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  current->Layer()->DrawTexturedQuad(iconQuad_);
  device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
}

void WallpaperPlayer::OnLost() {
  iconQuad_.texture.Reset();
  scene_->LoseDevice();
  others_.LoseDevice();
}

void WallpaperPlayer::OnReset() {
  Invalidate();
  IDirect3DDevice9* device = CurrentDevice();
  if (iconQuad_.buffer && device) {
    // The image at the window's size, which a reset may have changed; the
    // icon view hands it over again, and the texture is made then.
    CreateIconTexture();
    iconsVisible_ = false;
  }
  if (iconsInvalidated_) iconsInvalidated_();
  scene_->ResetDevice();
  others_.ResetDevice();
  if (device) device->SetRenderState(D3DRS_COLORWRITEENABLE, 7);
}

void WallpaperPlayer::Release() {
  DXUTSetCallbacks({});
  // The sound stops before the scene goes; its track files go with the scene.
  if (auto* slideshow = Slideshow()) slideshow->ReleaseSound();
  soundWanted_ = false;
  others_.Clear();
  scene_->SetDocument(SceneDocument{});
  iconQuad_ = ScreenQuad{};
  DXUTShutdown();
}

}  // namespace gd
