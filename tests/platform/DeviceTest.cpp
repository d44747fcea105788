// The device on a headless context: clears, pre-transformed coverage,
// blending, culling, read-back.

#include "tests/platform/DeviceFixture.h"

namespace gd {
namespace {

constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Draws an untextured screen rectangle covering pixels [x0, x1) × [y0, y1).
void FillRect(IDirect3DDevice9* device, float x0, float y0, float x1, float y1, D3DCOLOR colour) {
  const ScreenVertex quad[4] = {{x0, y1, 0, 1, colour, 0, 1}, {x0, y0, 0, 1, colour, 0, 0},
                                {x1, y1, 0, 1, colour, 1, 1}, {x1, y0, 0, 1, colour, 1, 0}};
  device->SetFVF(kScreenFvf);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
}

TEST_F(DeviceTest, ClearFillsTheViewportWithTheColour) {
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204080, 1.0f, 0), S_OK);
  const auto pixels = ReadBack();
  EXPECT_TRUE(ColourNear(Pixel(pixels, 0, 0), 0xFF204080, 0, true));
  EXPECT_TRUE(ColourNear(Pixel(pixels, kWidth - 1, kHeight - 1), 0xFF204080, 0, true));
}

TEST_F(DeviceTest, ClearRespectsTheViewportAndTopRowComesFirst) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  D3DVIEWPORT9 top{0, 0, kWidth, 8, 0.0f, 1.0f};
  device_->SetViewport(&top);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  const auto pixels = ReadBack();
  EXPECT_TRUE(ColourNear(Pixel(pixels, 5, 0), 0xFFFF0000, 0));
  EXPECT_TRUE(ColourNear(Pixel(pixels, 5, 7), 0xFFFF0000, 0));
  EXPECT_TRUE(ColourNear(Pixel(pixels, 5, 8), 0xFF000000, 0));
}

TEST_F(DeviceTest, ScreenQuadCoversExactlyItsPixels) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  // Pixel centres sit on integers: a quad from (10, 5) to (20, 15) covers
  // columns 10..19 and rows 5..14.
  FillRect(device_.Get(), 10, 5, 20, 15, 0xFF00FF00);
  const auto pixels = ReadBack();
  struct Probe {
    UINT x, y;
    bool inside;
  };
  for (const Probe p : {Probe{10, 5, true}, Probe{19, 14, true}, Probe{9, 5, false}, Probe{20, 5, false},
                        Probe{10, 4, false}, Probe{10, 15, false}, Probe{15, 10, true}}) {
    EXPECT_TRUE(ColourNear(Pixel(pixels, p.x, p.y), p.inside ? 0xFF00FF00 : 0xFF000000, 0))
        << "pixel " << p.x << ", " << p.y;
  }
}

TEST_F(DeviceTest, VertexColoursAreBgraBytes) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  FillRect(device_.Get(), 0, 0, kWidth, kHeight, 0xFF123456);
  EXPECT_TRUE(ColourNear(Pixel(ReadBack(), 30, 30), 0xFF123456, 1));
}

TEST_F(DeviceTest, BlendModesMixWithWhatIsThere) {
  struct Case {
    const char* name;
    DWORD source, destination;
    D3DCOLOR expected;
  };
  // Background 0xFF0000FF (blue); drawn colour red with alpha 0x80.
  const Case cases[] = {
      {"alpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF80007F},
      {"additive", D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0xFF8000FF},
      {"opaque", D3DBLEND_ONE, D3DBLEND_ZERO, 0x80FF0000},
  };
  for (const Case& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, c.source);
    device_->SetRenderState(D3DRS_DESTBLEND, c.destination);
    FillRect(device_.Get(), 0, 0, kWidth, kHeight, 0x80FF0000);
    EXPECT_TRUE(ColourNear(Pixel(ReadBack(), 3, 3), c.expected, 2)) << c.name;
  }
}

TEST_F(DeviceTest, CullModesNameTheWindingOnScreen) {
  // Two triangles: left one clockwise on screen (y down), right one counter-clockwise.
  const D3DCOLOR c = 0xFFFFFFFF;
  const ScreenVertex triangles[6] = {
      {2, 2, 0, 1, c, 0, 0},  {30, 2, 0, 1, c, 0, 0},  {2, 40, 0, 1, c, 0, 0},   // clockwise
      {34, 2, 0, 1, c, 0, 0}, {34, 40, 0, 1, c, 0, 0}, {62, 2, 0, 1, c, 0, 0}};  // counter-clockwise
  struct Case {
    DWORD cull;
    bool leftDrawn, rightDrawn;
  };
  for (const Case k : {Case{D3DCULL_NONE, true, true}, Case{D3DCULL_CCW, true, false}, Case{D3DCULL_CW, false, true}}) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->SetRenderState(D3DRS_CULLMODE, k.cull);
    device_->SetFVF(kScreenFvf);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, triangles, sizeof(ScreenVertex));
    const auto pixels = ReadBack();
    EXPECT_EQ(Pixel(pixels, 6, 6) == 0xFFFFFFFF, k.leftDrawn) << "cull " << k.cull;
    EXPECT_EQ(Pixel(pixels, 38, 6) == 0xFFFFFFFF, k.rightDrawn) << "cull " << k.cull;
  }
}

// Generated programs not used since the last eviction are deleted, the others
// kept; drawing right after an eviction, even in the shape last drawn, makes
// what it needs again.
TEST_F(DeviceTest, EvictionDeletesTheProgramsUnusedSinceTheLastOne) {
  const auto green = SolidTexture(0xFF00FF00);
  const auto plain = [&] {
    device_->SetTexture(0, nullptr);
    FillRect(device_.Get(), 0, 0, kWidth, kHeight, 0xFF0000FF);
    return Pixel(ReadBack(), 5, 5);
  };
  const auto textured = [&] {
    device_->SetTexture(0, green.Get());
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    DrawScreenQuad(0, 0, kWidth, kHeight, 0xFFFFFFFF);
    return Pixel(ReadBack(), 5, 5);
  };
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  plain();
  textured();
  ASSERT_EQ(device_->FixedFunctionProgramCount(), 2u);
  EXPECT_EQ(device_->EvictManagedResources(), S_OK);
  EXPECT_EQ(device_->FixedFunctionProgramCount(), 2u) << "both were used since the last eviction";

  EXPECT_TRUE(ColourNear(textured(), 0xFF00FF00, 1));
  device_->EvictManagedResources();
  EXPECT_EQ(device_->FixedFunctionProgramCount(), 1u) << "the plain program went unused";

  // Nothing in use now; the state is still the textured drawing's.
  device_->EvictManagedResources();
  EXPECT_EQ(device_->FixedFunctionProgramCount(), 0u);
  EXPECT_TRUE(ColourNear(textured(), 0xFF00FF00, 1));
  EXPECT_TRUE(ColourNear(plain(), 0xFF0000FF, 1));
  EXPECT_EQ(device_->FixedFunctionProgramCount(), 2u);
}

}  // namespace
}  // namespace gd
