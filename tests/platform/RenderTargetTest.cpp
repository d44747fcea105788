// Render-target textures: drawing into them, sampling them the right way up,
// ping-pong between two, read-back, and device loss and reset.

#include "tests/platform/DeviceFixture.h"

namespace gd {
namespace {

class RenderTargetTest : public DeviceTest {
 protected:
  ComPtr<IDirect3DTexture9> Target() {
    ComPtr<IDirect3DTexture9> texture;
    EXPECT_EQ(device_->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                     texture.Put(), nullptr),
              S_OK);
    return texture;
  }
  void DrawInto(IDirect3DTexture9* target) {
    ComPtr<IDirect3DSurface9> surface;
    target->GetSurfaceLevel(0, surface.Put());
    device_->SetRenderTarget(0, surface.Get());
  }
  void SelectTexture() {
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  }
};

TEST_F(RenderTargetTest, TargetsAreSampledTheRightWayUp) {
  ComPtr<IDirect3DSurface9> screen;
  device_->GetRenderTarget(0, screen.Put());
  auto target = Target();
  DrawInto(target.Get());
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);  // blue below
  D3DVIEWPORT9 top{0, 0, kWidth, kHeight / 2, 0, 1};
  device_->SetViewport(&top);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);  // red on top

  device_->SetRenderTarget(0, screen.Get());
  device_->SetTexture(0, target.Get());
  SelectTexture();
  DrawScreenQuad(0, 0, kWidth, kHeight, 0xFFFFFFFF);
  const auto pixels = ReadBack();
  EXPECT_TRUE(ColourNear(Pixel(pixels, 10, 2), 0xFFFF0000, 0));
  EXPECT_TRUE(ColourNear(Pixel(pixels, 10, kHeight - 3), 0xFF0000FF, 0));
}

TEST_F(RenderTargetTest, SettingATargetCoversItWithTheViewport) {
  ComPtr<IDirect3DTexture9> small;
  device_->CreateTexture(8, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, small.Put(), nullptr);
  DrawInto(small.Get());
  D3DVIEWPORT9 viewport;
  device_->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 8u);
  EXPECT_EQ(viewport.Height, 4u);
}

TEST_F(RenderTargetTest, PingPongCarriesTheImageThroughBothTargets) {
  ComPtr<IDirect3DSurface9> screen;
  device_->GetRenderTarget(0, screen.Put());
  auto first = Target();
  auto second = Target();
  DrawInto(first.Get());
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
  // Each pass samples the other target and darkens it by half.
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  IDirect3DTexture9* targets[2] = {first.Get(), second.Get()};
  for (int pass = 0; pass < 2; ++pass) {
    DrawInto(targets[1 - pass % 2]);
    device_->SetTexture(0, targets[pass % 2]);
    DrawScreenQuad(0, 0, kWidth, kHeight, 0xFF808080);
  }
  device_->SetTexture(0, nullptr);
  // 0x80 → 0x40 → 0x20, found in the first target again.
  ComPtr<IDirect3DSurface9> result;
  first->GetSurfaceLevel(0, result.Put());
  EXPECT_TRUE(ColourNear(Pixel(ReadBack(result.Get()), 7, 7), 0xFF202020, 2));
  device_->SetRenderTarget(0, screen.Get());
}

// A copy from a texture into a target never drawn into or copied to before
// (its framebuffer is made by the copy itself) carries the texture's texels,
// halved to an average with the linear filter.
TEST_F(RenderTargetTest, StretchRectIntoAFreshTargetCopiesTheSource) {
  const D3DCOLOR texels[4] = {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF};  // two columns, black and white
  auto source = MakeTexture(2, 2, D3DFMT_A8R8G8B8, texels, 4);
  ComPtr<IDirect3DSurface9> from;
  source->GetSurfaceLevel(0, from.Put());
  struct Case {
    D3DTEXTUREFILTERTYPE filter;
    UINT width;
    D3DCOLOR expected;
  } cases[] = {{D3DTEXF_POINT, 2, 0xFFFFFFFF}, {D3DTEXF_LINEAR, 1, 0xFF808080}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    ComPtr<IDirect3DTexture9> target;
    ASSERT_EQ(device_->CreateTexture(c.width, 1, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                     target.Put(), nullptr),
              S_OK);
    ComPtr<IDirect3DSurface9> into;
    target->GetSurfaceLevel(0, into.Put());
    ASSERT_EQ(device_->StretchRect(from.Get(), nullptr, into.Get(), nullptr, c.filter), S_OK);
    const auto pixels = ReadBack(into.Get());
    EXPECT_TRUE(ColourNear(pixels[c.width - 1], c.expected, 1));
  }
}

TEST_F(RenderTargetTest, ResetWaitsForDefaultPoolResourcesAndKeepsManagedOnes) {
  auto managed = SolidTexture(0xFF00FF00);
  auto target = Target();
  device_->MarkLost();
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device_->Present(nullptr, nullptr, 0, nullptr), D3DERR_DEVICELOST);

  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 32;
  pp.BackBufferHeight = 16;
  pp.BackBufferFormat = D3DFMT_A8R8G8B8;
  EXPECT_EQ(device_->Reset(&pp), D3DERR_INVALIDCALL);  // the target is still alive
  // A texture the caller let go of but the device still has bound does not
  // hold the reset up: bindings are state, and a reset drops state.
  device_->SetTexture(0, target.Get());
  target.Reset();
  ASSERT_EQ(device_->Reset(&pp), S_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), S_OK);

  ComPtr<IDirect3DSurface9> backBuffer;
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Put());
  D3DSURFACE_DESC desc;
  backBuffer->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 32u);
  EXPECT_EQ(desc.Height, 16u);
  // The managed texture survived and still draws.
  width_ = 32;
  device_->SetTexture(0, managed.Get());
  SelectTexture();
  DrawScreenQuad(0, 0, 32, 16, 0xFFFFFFFF);
  EXPECT_TRUE(ColourNear(Pixel(ReadBack(), 31, 15), 0xFF00FF00, 0));
}

TEST_F(RenderTargetTest, RenderTargetsCannotBeLockedButManagedTexturesCan) {
  auto target = Target();
  D3DLOCKED_RECT locked;
  EXPECT_EQ(target->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  auto managed = SolidTexture(0x11223344);
  ASSERT_EQ(managed->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
  EXPECT_EQ(*static_cast<D3DCOLOR*>(locked.pBits), 0x11223344u);
  managed->UnlockRect(0);
}

}  // namespace
}  // namespace gd
