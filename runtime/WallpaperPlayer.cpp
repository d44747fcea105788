#include "runtime/WallpaperPlayer.h"

#include <cstring>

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

WallpaperPlayer::~WallpaperPlayer() { Release(); }

void WallpaperPlayer::SetDocument(SceneDocument document) {
  document_ = std::move(document);
  DS_DocResManager::SetCurrent(document_.manager.get());
  if (soundWanted_ && Slideshow()) Slideshow()->CreateSoundGraph();
}

bool WallpaperPlayer::CreateDevice(const DeviceTarget& target, std::string* error) {
  DXUTSetCallbacks(FrameworkCallbacks{
      nullptr,
      [this] { OnReset(); },
      [this] { OnLost(); },
      [this](double time) {
        if (auto* slideshow = Slideshow()) slideshow->Update(static_cast<float>(time));
      },
      [this] { RenderFrame(); },
  });
  if (!DXUTCreateDevice(target, error)) return false;
  if (iconMode_) CreateIconObjects();
  // The alpha channel of the screen is never written.
  CurrentDevice()->SetRenderState(D3DRS_COLORWRITEENABLE, 7);
  // A player on a window plays the sound tracks (headless rendering stays
  // quiet); the graph belongs to the slideshow, made now or when the document
  // comes. Without it the player runs silent.
  soundWanted_ = target.window != 0;
  if (soundWanted_ && Slideshow()) Slideshow()->CreateSoundGraph();
  return true;
}

void WallpaperPlayer::CreateIconObjects() {
  IDirect3DDevice9* device = CurrentDevice();
  CreateIconTexture();
  if (FAILED(device->CreateVertexBuffer(4 * sizeof(IconVertex), D3DUSAGE_WRITEONLY, kIconFvf, D3DPOOL_MANAGED,
                                        iconQuad_.buffer.Put(), nullptr))) {
    return;
  }
  PlaceIconQuad();
}

void WallpaperPlayer::CreateIconTexture() {
  const D3DSURFACE_DESC desc = GetBackBufferDesc();
  iconWidth_ = desc.Width, iconHeight_ = desc.Height;
  CurrentDevice()->CreateTexture(iconWidth_, iconHeight_, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                 iconQuad_.texture.Put(), nullptr);
}

void WallpaperPlayer::PlaceIconQuad() {
  const QuadCorners corners = BackBufferQuad();
  IconVertex* v = nullptr;
  if (SUCCEEDED(iconQuad_.buffer->Lock(0, 0, reinterpret_cast<void**>(&v), 0))) {
    for (size_t i = 0; i < 4; ++i) {
      const QuadCorner& c = corners.corner[i];
      v[i] = IconVertex{c.x, c.y, 0, c.z, 0xFFFFFFFF, c.u, c.v};
    }
    iconQuad_.buffer->Unlock();
  }
}

void WallpaperPlayer::BuildScene() {
  if (auto* slideshow = Slideshow()) {
    for (auto& slide : slideshow->Slides()) slide->Build();
    slideshow->BuildTracks();
  }
}

void WallpaperPlayer::ApplyPicturePosition(PicturePosition mode) {
  picturePosition_ = mode;
  if (auto* slideshow = Slideshow()) {
    for (auto& slide : slideshow->Slides()) {
      if (slide->Layer()) slide->Layer()->SetPicturePosition(mode);
    }
  }
}

void WallpaperPlayer::UpdateIcons(IconBitmap& bitmap, const IconArea& area) {
  if (!iconQuad_.texture) return;
  RepairIconAlpha(bitmap, area);
  D3DLOCKED_RECT locked;
  if (FAILED(iconQuad_.texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD))) return;
  const UINT rows = std::min<UINT>(iconHeight_, static_cast<UINT>(bitmap.height));
  const size_t bytes = size_t{std::min<UINT>(iconWidth_, static_cast<UINT>(bitmap.width))} * 4;
  for (UINT y = 0; y < rows; ++y) {
    std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t{y} * static_cast<size_t>(locked.Pitch),
                bitmap.pixels.data() + size_t{y} * static_cast<size_t>(bitmap.width) * 4, bytes);
  }
  iconQuad_.texture->UnlockRect(0);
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
  IDirect3DDevice9* device = CurrentDevice();
  auto* slideshow = Slideshow();
  if (!device || !slideshow) return;
  if (SUCCEEDED(device->BeginScene())) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    slideshow->Render();
    const auto& current = slideshow->Current();
    if (iconQuad_.buffer && iconShown_ && current && current->Layer()) {
      const DWORD filter = iconFilter_ == 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
      device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
      device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
      current->Layer()->DrawTexturedQuad(iconQuad_);
      device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
      device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
  }
  device->EndScene();
}

void WallpaperPlayer::OnLost() {
  iconQuad_.texture.Reset();
  if (auto* slideshow = Slideshow()) slideshow->LoseDevice();
}

void WallpaperPlayer::OnReset() {
  IDirect3DDevice9* device = CurrentDevice();
  if (iconQuad_.buffer && device) {
    // The texture and the quad at the back buffer's size, which a reset may
    // have changed; the icon view refills the texture when it repaints.
    if (!iconQuad_.texture) CreateIconTexture();
    PlaceIconQuad();
  }
  if (iconsInvalidated_) iconsInvalidated_();
  if (auto* slideshow = Slideshow()) slideshow->ResetDevice();
  if (device) device->SetRenderState(D3DRS_COLORWRITEENABLE, 7);
}

void WallpaperPlayer::Release() {
  DXUTSetCallbacks({});
  // The sound stops before the scene goes; its track files go with the scene.
  if (auto* slideshow = Slideshow()) slideshow->ReleaseSound();
  soundWanted_ = false;
  document_ = SceneDocument{};
  iconQuad_ = ScreenQuad{};
  DXUTShutdown();
}

}  // namespace gd
