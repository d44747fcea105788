#pragma once
// A headless device of a small size for pixel tests, with read-back helpers.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/renderer/Device.h"
#include "platform/renderer/Direct3D9.h"

namespace gd {

struct ScreenVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};

class DeviceTest : public testing::Test {
 protected:
  static constexpr UINT kWidth = 64;
  static constexpr UINT kHeight = 48;

  void SetUp() override { CreateDevice(kWidth, kHeight, FALSE); }

  void CreateDevice(UINT width, UINT height, BOOL depth) {
    device_.Reset();
    d3d_ = ComPtr<IDirect3D9>(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_TRUE(d3d_);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = depth;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, 0, 0, &pp, device_.Put()), S_OK)
        << d3d_->LastError();
    width_ = width;
    height_ = height;
  }

  // The pixels of a render target surface (the back buffer by default), as D3DCOLOR.
  std::vector<D3DCOLOR> ReadBack(IDirect3DSurface9* target = nullptr) {
    ComPtr<IDirect3DSurface9> backBuffer;
    if (!target) {
      device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Put());
      target = backBuffer.Get();
    }
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    ComPtr<IDirect3DSurface9> copy;
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                   copy.Put(), nullptr),
              S_OK);
    EXPECT_EQ(device_->GetRenderTargetData(target, copy.Get()), S_OK);
    D3DLOCKED_RECT locked;
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    std::vector<D3DCOLOR> pixels(size_t{desc.Width} * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y) {
      std::memcpy(&pixels[size_t{y} * desc.Width], static_cast<uint8_t*>(locked.pBits) + size_t{y} * locked.Pitch,
                  size_t{desc.Width} * 4);
    }
    copy->UnlockRect();
    return pixels;
  }

  D3DCOLOR Pixel(const std::vector<D3DCOLOR>& pixels, UINT x, UINT y) const { return pixels[size_t{y} * width_ + x]; }

  // A managed texture whose texels are given row by row (4 bytes each for
  // 32-bit formats, otherwise the format's own bytes).
  ComPtr<IDirect3DTexture9> MakeTexture(UINT width, UINT height, D3DFORMAT format, const void* texels,
                                        size_t bytesPerTexel) {
    ComPtr<IDirect3DTexture9> texture;
    EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, texture.Put(), nullptr), S_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    for (UINT y = 0; y < height; ++y) {
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t{y} * locked.Pitch,
                  static_cast<const uint8_t*>(texels) + size_t{y} * width * bytesPerTexel, width * bytesPerTexel);
    }
    texture->UnlockRect(0);
    return texture;
  }
  ComPtr<IDirect3DTexture9> SolidTexture(D3DCOLOR colour) { return MakeTexture(1, 1, D3DFMT_A8R8G8B8, &colour, 4); }

  // Draws a screen rectangle from (x0, y0) to (x1, y1) with texture
  // coordinates from (u0, v0) to (u1, v1) and one vertex colour.
  void DrawScreenQuad(float x0, float y0, float x1, float y1, D3DCOLOR colour, float u0 = 0, float v0 = 0,
                      float u1 = 1, float v1 = 1) {
    const ScreenVertex quad[4] = {{x0, y1, 0, 1, colour, u0, v1}, {x0, y0, 0, 1, colour, u0, v0},
                                  {x1, y1, 0, 1, colour, u1, v1}, {x1, y0, 0, 1, colour, u1, v0}};
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
  }

  ComPtr<IDirect3D9> d3d_;
  ComPtr<IDirect3DDevice9> device_;
  UINT width_ = 0, height_ = 0;
};

// Channels of two colours within `tolerance` of each other.
::testing::AssertionResult ColourNear(D3DCOLOR actual, D3DCOLOR expected, int tolerance, bool alpha = false);

}  // namespace gd
