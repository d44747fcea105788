// Fixed-function lighting: one directional light, a material, specular
// highlights, and transformed vertices placed as Direct3D places them.

#include "platform/renderer/D3DXMath.h"
#include "tests/platform/DeviceFixture.h"

namespace gd {
namespace {

struct LitVertex {  // D3DFVF_XYZ | D3DFVF_NORMAL
  float x, y, z;
  float nx, ny, nz;
};

class LightingTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ConfigureView();
  }

  void ConfigureView() {
    D3DXMATRIX identity, projection;
    D3DXMatrixIdentity(&identity);
    D3DXMatrixOrthoLH(&projection, 2.0f, 2.0f, 0.0f, 10.0f);
    device_->SetTransform(D3DTS_WORLD, &identity);
    device_->SetTransform(D3DTS_VIEW, &identity);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  }

  // A square facing the camera at depth 5, its normal towards the viewer.
  void DrawFacingSquare() {
    const LitVertex quad[4] = {{-1, -1, 5, 0, 0, -1}, {-1, 1, 5, 0, 0, -1}, {1, -1, 5, 0, 0, -1}, {1, 1, 5, 0, 0, -1}};
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex));
  }
};

TEST_F(LightingTest, DirectionalLightWithSpecular) {
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1.0f, 0.5f, 0.0f, 1.0f};
  light.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
  light.Direction = {0.0f, 0.0f, 1.0f};  // shining away from the viewer, onto the square
  D3DMATERIAL9 material{};
  material.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
  material.Specular = {0.2f, 0.2f, 0.2f, 1.0f};
  material.Power = 1.0f;
  device_->SetLight(0, &light);
  device_->LightEnable(0, TRUE);
  device_->SetMaterial(&material);

  // Diffuse only: material × light × N·L = (0.5, 0.25, 0).
  DrawFacingSquare();
  EXPECT_TRUE(ColourNear(Pixel(ReadBack(), 32, 24), D3DCOLOR_XRGB(128, 64, 0), 2));

  // Specular adds material × light × (N·H)^power; at the corners N·H is
  // 5/√27·… ≈ 0.99, so about 0.2 everywhere: (0.7, 0.45, 0.2).
  device_->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  DrawFacingSquare();
  EXPECT_TRUE(ColourNear(Pixel(ReadBack(), 32, 24), D3DCOLOR_XRGB(178, 115, 51), 3));

  // Turned away from the light, only ambient remains (none here).
  light.Direction = {0.0f, 0.0f, -1.0f};
  device_->SetLight(0, &light);
  DrawFacingSquare();
  EXPECT_TRUE(ColourNear(Pixel(ReadBack(), 32, 24), 0xFF000000, 1));
}

TEST_F(LightingTest, AmbientLightsTheMaterialsAmbientColour) {
  D3DMATERIAL9 material{};
  material.Ambient = {1.0f, 0.5f, 0.25f, 1.0f};
  device_->SetMaterial(&material);
  device_->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(128, 128, 128));
  DrawFacingSquare();
  EXPECT_TRUE(ColourNear(Pixel(ReadBack(), 32, 24), D3DCOLOR_XRGB(128, 64, 32), 2));
}

TEST_F(LightingTest, UnlitTransformedSquareCoversTheSamePixelsAsOnScreen) {
  // With a 64 × 48 orthographic view of pixels, a square from (10, 5) to
  // (20, 15) covers columns 10..19 and rows 5..14, as a screen quad would.
  D3DXMATRIX projection;
  D3DXMatrixOrthoOffCenterLH(&projection, 0, kWidth, kHeight, 0, 0, 1);
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  const LitVertex quad[4] = {{10, 15, 0.5f, 0, 0, 0}, {10, 5, 0.5f, 0, 0, 0}, {20, 15, 0.5f, 0, 0, 0},
                             {20, 5, 0.5f, 0, 0, 0}};
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex));
  const auto pixels = ReadBack();
  EXPECT_EQ(Pixel(pixels, 10, 5), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(pixels, 19, 14), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(pixels, 9, 5), 0xFF000000u);
  EXPECT_EQ(Pixel(pixels, 20, 5), 0xFF000000u);
  EXPECT_EQ(Pixel(pixels, 10, 4), 0xFF000000u);
  EXPECT_EQ(Pixel(pixels, 10, 15), 0xFF000000u);
}

TEST_F(LightingTest, DepthTestKeepsTheNearerSurface) {
  CreateDevice(kWidth, kHeight, TRUE);
  ConfigureView();
  struct Vertex {
    float x, y, z;
    D3DCOLOR colour;
  };
  auto square = [&](float z, D3DCOLOR colour) {
    const Vertex quad[4] = {{-1, -1, z, colour}, {-1, 1, z, colour}, {1, -1, z, colour}, {1, 1, z, colour}};
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
  };
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  square(3.0f, 0xFFFF0000);  // nearer, drawn first
  square(6.0f, 0xFF00FF00);
  EXPECT_EQ(Pixel(ReadBack(), 32, 24), 0xFFFF0000u);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  square(6.0f, 0xFF00FF00);
  EXPECT_EQ(Pixel(ReadBack(), 32, 24), 0xFF00FF00u);
}

}  // namespace
}  // namespace gd
