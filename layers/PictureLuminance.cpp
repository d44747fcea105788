/*
 * Reduces a picture to a square map of brightness values from 0 to 1. Large pictures in a
 * four-byte colour format are first halved on the device, so that only a small copy is read back;
 * a triangle filter then brings the result to the final size. A failure at any step gives an empty
 * map, which callers must allow for.
 */
#include "layers/PictureLuminance.h"

#include "platform/renderer/D3DXTexture.h"
#include "platform/renderer/Device.h"

namespace gd {
ComPtr<IDirect3DSurface9> ShrunkForMap(IDirect3DDevice9* device, IDirect3DTexture9* picture, UINT side) {
  ComPtr<IDirect3DSurface9> current;
  D3DSURFACE_DESC desc;
  if (!device || !picture || FAILED(picture->GetLevelDesc(0, &desc)) ||
      FAILED(picture->GetSurfaceLevel(0, current.Put()))) {
    return {};
  }
  // Only the four-byte colour formats are drawn into and read back as they are.
  if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) return current;
  UINT width = desc.Width, height = desc.Height;
  bool shrunk = false;
  // Halving stops while both sides are still at least twice the map's side, leaving the last
  // reduction to the filter. With side 256, 4096 by 2048 goes to 2048 by 1024, then 1024 by 512,
  // and stops.
  while (width / 2 >= 2 * side && height / 2 >= 2 * side) {
    width /= 2, height /= 2;
    ComPtr<IDirect3DTexture9> half;
    ComPtr<IDirect3DSurface9> halfLevel;
    if (FAILED(device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, desc.Format, D3DPOOL_DEFAULT, half.Put(),
                                     nullptr)) ||
        FAILED(half->GetSurfaceLevel(0, halfLevel.Put())) ||
        FAILED(device->StretchRect(current.Get(), nullptr, halfLevel.Get(), nullptr, D3DTEXF_LINEAR))) {
      return {};
    }
    current = std::move(halfLevel);  // the level holds its texture; the larger one goes
    shrunk = true;
  }
  if (!shrunk) return current;
  ComPtr<IDirect3DSurface9> copy;
  // GetRenderTargetData needs a system-memory surface of the same size and format as the render
  // target.
  if (FAILED(device->CreateOffscreenPlainSurface(width, height, desc.Format, D3DPOOL_SYSTEMMEM, copy.Put(), nullptr)) ||
      FAILED(device->GetRenderTargetData(current.Get(), copy.Get()))) {
    return {};
  }
  return copy;
}

std::vector<float> PictureLuminance(IDirect3DDevice9* device, IDirect3DTexture9* picture, UINT side) {
  std::vector<float> map;
  const ComPtr<IDirect3DSurface9> from = ShrunkForMap(device, picture, side);
  ComPtr<IDirect3DTexture9> copy;
  ComPtr<IDirect3DSurface9> into;
  if (!from || FAILED(D3DXCreateTexture(device, side, side, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, copy.Put())) ||
      FAILED(copy->GetSurfaceLevel(0, into.Put())) ||
      FAILED(D3DXLoadSurfaceFromSurface(into.Get(), nullptr, nullptr, from.Get(), nullptr, nullptr,
                                        D3DX_FILTER_TRIANGLE, 0))) {
    return map;
  }
  D3DLOCKED_RECT locked;
  if (FAILED(copy->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return map;
  map.resize(size_t{side} * side);
  for (UINT y = 0; y < side; ++y) {
    // Rows are stepped by Pitch, which may be larger than 4 * side.
    const auto* row = static_cast<const uint8_t*>(locked.pBits) + size_t{y} * static_cast<size_t>(locked.Pitch);
    for (UINT x = 0; x < side; ++x) {
      const uint8_t* texel = row + 4 * x;  // blue, green, red, unused
      // The weights add up to 1, so white gives 1 and pure green 0.587.
      map[size_t{y} * side + x] =
          0.299f * (texel[2] / 255.0f) + 0.587f * (texel[1] / 255.0f) + 0.114f * (texel[0] / 255.0f);
    }
  }
  copy->UnlockRect(0);
  return map;
}

}  // namespace gd
