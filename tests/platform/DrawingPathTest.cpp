// The renderer stores four-byte textures and targets so that a software
// rasteriser may draw them by its fast 8-bit paths: formats without alpha
// keep a real alpha of 255, depth is attached and cleared only for drawing
// that uses it, and only the program shapes that path draws correctly are
// handed to it. These tests pin what each of those must not change.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/platform/DeviceFixture.h"

namespace gd {
namespace {

// One texel's channels and a diffuse colour, each channel distinct, so a
// channel taken for another shows.
constexpr D3DCOLOR kTexel = 0x80F02010;    // a 0x80, r 0xF0, g 0x20, b 0x10
constexpr D3DCOLOR kDiffuse = 0x80FF8040;  // a 0x80, r 0xFF, g 0x80, b 0x40
constexpr D3DCOLOR kFactor = 0xC0408020;

D3DCOLOR Multiply(D3DCOLOR a, D3DCOLOR b) {
  D3DCOLOR result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double x = ((a >> shift) & 0xFF) / 255.0, y = ((b >> shift) & 0xFF) / 255.0;
    result |= static_cast<D3DCOLOR>(std::lround(x * y * 255.0)) << shift;
  }
  return result;
}

D3DCOLOR WithAlpha(D3DCOLOR colour, D3DCOLOR alphaFrom) {
  return (colour & 0xFFFFFF) | (alphaFrom & 0xFF000000);
}

D3DCOLOR ReplicateAlpha(D3DCOLOR c) {
  const D3DCOLOR a = c >> 24;
  return a << 24 | a << 16 | a << 8 | a;
}

struct StageShape {
  const char* name;
  DWORD colorOp, colorArg1, colorArg2;
  DWORD alphaOp, alphaArg1, alphaArg2;
  D3DCOLOR expected;
};

const StageShape kShapes[] = {
    {"TextureAlone", D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0, kTexel},
    {"TextureTimesDiffuse", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
     D3DTA_DIFFUSE, Multiply(kTexel, kDiffuse)},
    {"TextureTimesFactor", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR,
     Multiply(kTexel, kFactor)},
    {"ColourTimesDiffuseAlphaFromTexture", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
     D3DTA_TEXTURE, 0, WithAlpha(Multiply(kTexel, kDiffuse), kTexel)},
    {"ColourFromTextureAlphaFromDiffuse", D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0,
     WithAlpha(kTexel, kDiffuse)},
    {"ColourFromTextureAlphaTimesDiffuse", D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0, D3DTOP_MODULATE, D3DTA_TEXTURE,
     D3DTA_DIFFUSE, WithAlpha(kTexel, Multiply(kTexel, kDiffuse))},
    {"TextureTimesReplicatedDiffuseAlpha", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE,
     D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE, Multiply(kTexel, ReplicateAlpha(kDiffuse))},
};

struct ShapeCase {
  StageShape shape;
  D3DFORMAT target;
  D3DTEXTUREFILTERTYPE filter;
};

class StageShapeTest : public DeviceTest, public testing::WithParamInterface<ShapeCase> {};

// Each shape draws what its stage says, into a target with alpha and into
// one without, on which alpha reads 255 whatever was drawn.
TEST_P(StageShapeTest, DrawsWhatTheStageSays) {
  const auto& [shape, format, filter] = GetParam();
  ComPtr<IDirect3DTexture9> target;
  constexpr UINT kSide = 256;
  ASSERT_EQ(
      device_->CreateTexture(kSide, kSide, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, target.Put(), nullptr),
      S_OK);
  ComPtr<IDirect3DSurface9> surface;
  target->GetSurfaceLevel(0, surface.Put());
  device_->SetRenderTarget(0, surface.Get());
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
  const std::vector<D3DCOLOR> texels(16, kTexel);
  auto texture = MakeTexture(4, 4, D3DFMT_A8R8G8B8, texels.data(), 4);
  device_->SetTexture(0, texture.Get());
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, shape.colorOp);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, shape.colorArg1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG2, shape.colorArg2);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, shape.alphaOp);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, shape.alphaArg1);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, shape.alphaArg2);
  DrawScreenQuad(0, 0, kSide, kSide, kDiffuse);
  const auto pixels = ReadBack(surface.Get());
  const D3DCOLOR expected = format == D3DFMT_X8R8G8B8 ? (shape.expected | 0xFF000000) : shape.expected;
  for (UINT at : {0u, kSide * kSide / 2 + kSide / 2, kSide * kSide - 1}) {
    EXPECT_TRUE(ColourNear(pixels[at], expected, 1, true)) << at;
  }
}

std::vector<ShapeCase> AllShapeCases() {
  std::vector<ShapeCase> cases;
  for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
    for (D3DTEXTUREFILTERTYPE filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
      for (const StageShape& shape : kShapes) cases.push_back({shape, format, filter});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Shapes, StageShapeTest, testing::ValuesIn(AllShapeCases()),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                           return std::string(info.param.shape.name) +
                                  (info.param.target == D3DFMT_X8R8G8B8 ? "WithoutAlpha" : "WithAlpha") +
                                  (info.param.filter == D3DTEXF_POINT ? "Point" : "Linear");
                         });

// A texture of a format without alpha reads alpha 255 even when the bytes
// it was given there say otherwise: blended over black, it covers it.
TEST_F(DeviceTest, ATextureWithoutAlphaIsOpaqueWhateverItsFourthBytes) {
  const D3DCOLOR texels[2] = {0x00F02010, 0x4010F020};
  auto texture = MakeTexture(2, 1, D3DFMT_X8R8G8B8, texels, 4);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device_->SetTexture(0, texture.Get());
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  DrawScreenQuad(0, 0, 2, 1, 0xFFFFFFFF);
  const auto pixels = ReadBack();
  EXPECT_TRUE(ColourNear(Pixel(pixels, 0, 0), 0xFFF02010, 1, true));
  EXPECT_TRUE(ColourNear(Pixel(pixels, 1, 0), 0xFF10F020, 1, true));
}

// A render target without alpha keeps 255 there: a clear, a draw and a
// copy from a target with alpha all leave it, and copies out of it carry it.
TEST_F(DeviceTest, ARenderTargetWithoutAlphaKeepsItsAlphaAt255) {
  auto makeTarget = [&](D3DFORMAT format) {
    ComPtr<IDirect3DTexture9> texture;
    EXPECT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, texture.Put(), nullptr),
              S_OK);
    ComPtr<IDirect3DSurface9> surface;
    texture->GetSurfaceLevel(0, surface.Put());
    return std::pair{texture, surface};
  };
  auto [opaque, opaqueSurface] = makeTarget(D3DFMT_X8R8G8B8);
  auto [clear, clearSurface] = makeTarget(D3DFMT_A8R8G8B8);
  // Fresh, cleared with alpha 0, drawn on with alpha 0.
  EXPECT_EQ(ReadBack(opaqueSurface.Get())[0] >> 24, 0xFFu);
  device_->SetRenderTarget(0, opaqueSurface.Get());
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00102030, 1.0f, 0);
  EXPECT_EQ(ReadBack(opaqueSurface.Get())[0], 0xFF102030u);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  DrawScreenQuad(0, 0, 4, 8, 0x00405060);
  EXPECT_TRUE(ColourNear(ReadBack(opaqueSurface.Get())[0], 0xFF405060, 1, true));
  // Copied into a target with alpha (a new one, whose framebuffer the copy
  // makes), the copy is opaque too.
  ASSERT_EQ(device_->StretchRect(opaqueSurface.Get(), nullptr, clearSurface.Get(), nullptr, D3DTEXF_POINT), S_OK);
  EXPECT_TRUE(ColourNear(ReadBack(clearSurface.Get())[0], 0xFF405060, 1, true));
  // A copy of translucent pixels into it leaves its alpha at 255.
  device_->SetRenderTarget(0, clearSurface.Get());
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x40708090, 1.0f, 0);
  const RECT half{0, 0, 4, 8};
  ASSERT_EQ(device_->StretchRect(clearSurface.Get(), &half, opaqueSurface.Get(), &half, D3DTEXF_POINT), S_OK);
  const auto pixels = ReadBack(opaqueSurface.Get());
  EXPECT_EQ(pixels[0], 0xFF708090u);
  EXPECT_EQ(pixels[7], 0xFF102030u);  // outside both the drawing and the copy: the clear
}

struct DepthCase {
  float cleared;
  float drawn;
  bool shows;
};

class DepthClearTest : public DeviceTest, public testing::WithParamInterface<DepthCase> {
 protected:
  void SetUp() override { CreateDevice(kWidth, kHeight, TRUE); }
};

// A clear of the depth buffer counts for the first draw that tests depth,
// even after drawing that does not.
TEST_P(DepthClearTest, AClearOfDepthHoldsForTheFirstDrawThatTestsIt) {
  const auto& c = GetParam();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, c.cleared, 0);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  DrawScreenQuad(0, 0, kWidth, kHeight, 0xFF0000FF);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  const ScreenVertex quad[4] = {{0, kHeight, c.drawn, 1, 0xFF00FF00, 0, 0},
                                {0, 0, c.drawn, 1, 0xFF00FF00, 0, 0},
                                {kWidth, kHeight, c.drawn, 1, 0xFF00FF00, 0, 0},
                                {kWidth, 0, c.drawn, 1, 0xFF00FF00, 0, 0}};
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
  EXPECT_EQ(Pixel(ReadBack(), kWidth / 2, kHeight / 2), c.shows ? 0xFF00FF00u : 0xFF0000FFu);
}

INSTANTIATE_TEST_SUITE_P(Depths, DepthClearTest,
                         testing::Values(DepthCase{0.5f, 0.7f, false}, DepthCase{0.5f, 0.3f, true},
                                         DepthCase{1.0f, 0.7f, true}, DepthCase{0.0f, 0.3f, false}));

}  // namespace
}  // namespace gd
