// Texture stages: every operation and argument, texture formats, addressing,
// bump environment mapping, and generated coordinates through a texture matrix.

#include "platform/renderer/D3DXMath.h"
#include "tests/platform/DeviceFixture.h"

namespace gd {
namespace {

// Draws quads through the fixture's device and compares pixels read back from the target with
// colours worked out by hand. A test binds textures, sets the stage states it depends on, draws,
// and then samples the result; states it does not mention keep the values the device came with.
// Stage 0 combines texture and diffuse colour, and stage 1, where used, takes up its result or has
// its lookup moved by it. Quads used for exact sampling are placed so that pixel centres fall on
// texel centres, which allows a tolerance of 0.
constexpr D3DCOLOR kTexel = 0x80FF8040;    // a 80, r FF, g 80, b 40
// Red, green and blue differ within each constant, so swapped channels show up.
constexpr D3DCOLOR kDiffuse = 0xFF4080C0;  // a FF, r 40, g 80, b C0

struct StageCase {
  // Also the suffix of the generated test's name, so it must be unique and hold only letters,
  // digits and underscores.
  const char* name;
  DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
  D3DCOLOR expected;  // worked out by hand from kTexel and kDiffuse
  // GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw
  // bytes of the struct.
  friend void PrintTo(const StageCase& c, std::ostream* os) { *os << c.name; }
};

// DeviceTest already brings testing::Test, so only the parameter interface is added; TestWithParam
// would bring a second Test base.
class TextureStage : public DeviceTest, public testing::WithParamInterface<StageCase> {};

TEST_P(TextureStage, CombinesTextureAndDiffuse) {
  const StageCase& c = GetParam();
  auto texture = SolidTexture(kTexel);
  device_->SetTexture(0, texture.Get());
  device_->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, c.colorArg1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG2, c.colorArg2);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alphaArg2);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  DrawScreenQuad(0, 0, kWidth, kHeight, kDiffuse);
  // The tolerance absorbs rounding: modulating green gives 0x80 × 0x80 / 255 = 64.25, expected as
  // 0x40.
  EXPECT_TRUE(ColourNear(Pixel(ReadBack(), 20, 20), c.expected, 2, true));
}

constexpr DWORD T = D3DTA_TEXTURE, D = D3DTA_DIFFUSE, C = D3DTA_CURRENT;
// Results are held within 0 to FF per channel. Adding green gives 80 + 80 = 100, held at FF;
// subtracting blue gives 40 - C0, held at 0. Doubling happens after the product, so blue 30
// becomes 60.
INSTANTIATE_TEST_SUITE_P(
    Operations, TextureStage,
    testing::Values(
        StageCase{"select_texture", D3DTOP_SELECTARG1, T, D, D3DTOP_SELECTARG1, T, D, 0x80FF8040},
        StageCase{"select_diffuse", D3DTOP_SELECTARG2, T, D, D3DTOP_SELECTARG2, T, D, 0xFF4080C0},
        StageCase{"current_is_diffuse_on_stage_0", D3DTOP_SELECTARG1, C, T, D3DTOP_SELECTARG1, C, T, 0xFF4080C0},
        StageCase{"modulate", D3DTOP_MODULATE, T, D, D3DTOP_MODULATE, T, D, 0x80404030},
        StageCase{"modulate_2x", D3DTOP_MODULATE2X, T, D, D3DTOP_SELECTARG1, T, D, 0x80808060},
        StageCase{"add_saturates", D3DTOP_ADD, T, D, D3DTOP_SELECTARG1, T, D, 0x80FFFFFF},
        StageCase{"subtract", D3DTOP_SUBTRACT, T, D, D3DTOP_SELECTARG1, T, D, 0x80BF0000},
        StageCase{"alpha_replicate", D3DTOP_SELECTARG1, T | D3DTA_ALPHAREPLICATE, D, D3DTOP_SELECTARG1, T, D,
                  0x80808080},
        StageCase{"complement", D3DTOP_SELECTARG1, T | D3DTA_COMPLEMENT, D, D3DTOP_SELECTARG1, T, D, 0x80007FBF},
        // 0x80 / 255 of the texture, the rest of the diffuse colour.
        StageCase{"blend_texture_alpha", D3DTOP_BLENDTEXTUREALPHA, T, D, D3DTOP_SELECTARG1, T, D, 0x80A08080}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceTest, SecondStageWorksOnTheFirstStagesResult) {
  auto first = SolidTexture(0xFFFF8040);
  auto second = SolidTexture(0xFF808080);
  device_->SetTexture(0, first.Get());
  device_->SetTexture(1, second.Get());
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  // On stage 1 the current colour is what stage 0 produced, here the first texture unchanged.
  // Halving FF8040 by the grey texture gives 804020.
  device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  // Stage 1 would read coordinate set 1 by default; index 0 makes it share the set of stage 0.
  device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  DrawScreenQuad(0, 0, kWidth, kHeight, kDiffuse);
  EXPECT_TRUE(ColourNear(Pixel(ReadBack(), 5, 5), 0xFF804020, 2));
  // Disabling stage 1 ends the cascade there.
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  DrawScreenQuad(0, 0, kWidth, kHeight, kDiffuse);
  EXPECT_TRUE(ColourNear(Pixel(ReadBack(), 5, 5), 0xFFFF8040, 2));
}

TEST_F(DeviceTest, AlphaOnlyTextureSamplesAsBlackWithAlpha) {
  const uint8_t alpha = 0x80;
  auto texture = MakeTexture(1, 1, D3DFMT_A8, &alpha, 1);
  device_->SetTexture(0, texture.Get());
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  DrawScreenQuad(0, 0, kWidth, kHeight, kDiffuse);
  // The format carries no colour, which must read as 0 and not as white. No alpha operation is
  // set: Direct3D's default on stage 0 selects the texture's alpha.
  EXPECT_TRUE(ColourNear(Pixel(ReadBack(), 5, 5), 0x80000000, 1, true));
}

TEST_F(DeviceTest, XrgbTexturesReadOpaque) {
  const D3DCOLOR texel = 0x00336699;  // the unused byte is zero
  auto texture = MakeTexture(1, 1, D3DFMT_X8R8G8B8, &texel, 4);
  device_->SetTexture(0, texture.Get());
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  DrawScreenQuad(0, 0, kWidth, kHeight, kDiffuse);
  // The alpha of 0 stored in the texel must not get through; FF takes its place.
  EXPECT_TRUE(ColourNear(Pixel(ReadBack(), 5, 5), 0xFF336699, 1, true));
}

TEST_F(DeviceTest, MissingTextureOnTheFirstStageDrawsNothing) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device_->SetTexture(0, nullptr);
  // The state is accepted even with no texture bound; the effect shows only in the draw. Plain
  // diffuse colour getting through would leave 4080C0 on the black target.
  EXPECT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE), S_OK);
  DrawScreenQuad(0, 0, kWidth, kHeight, kDiffuse);
  EXPECT_TRUE(ColourNear(Pixel(ReadBack(), 5, 5), 0xFF000000, 0));
}

TEST_F(DeviceTest, AddressModesRepeatMirrorAndClamp) {
  const D3DCOLOR red = 0xFFFF0000, blue = 0xFF0000FF;
  const D3DCOLOR texels[2] = {red, blue};
  auto texture = MakeTexture(2, 1, D3DFMT_A8R8G8B8, texels, 4);
  device_->SetTexture(0, texture.Get());
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  struct Case {
    DWORD mode;
    // Mirroring turns every second repeat round: u = 1.25 reads as 0.75 (blue) and 1.75 as 0.25
    // (red). Clamping holds u above 1 at the last texel, blue.
    D3DCOLOR expected[6];
  };
  // Six pixels sample u = 0.25, 0.75, 1.25, 1.75, 2.25, 2.75.
  const Case cases[] = {{D3DTADDRESS_WRAP, {red, blue, red, blue, red, blue}},
                        {D3DTADDRESS_MIRROR, {red, blue, blue, red, red, blue}},
                        {D3DTADDRESS_CLAMP, {red, blue, blue, blue, blue, blue}}};
  for (const Case& c : cases) {
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, c.mode);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // Direct3D 9 puts pixel centres at whole coordinates, so the quad starts half a pixel early.
    // Pixel x then samples u = (x + 0.5) × 3 / 6, which is 0.25 for pixel 0, the centre of a
    // texel.
    DrawScreenQuad(-0.5f, 0, 5.5f, 4, 0xFFFFFFFF, 0, 0, 3, 1);
    const auto pixels = ReadBack();
    for (UINT x = 0; x < 6; ++x) {
      EXPECT_TRUE(ColourNear(Pixel(pixels, x, 1), c.expected[x], 0)) << "mode " << c.mode << " pixel " << x;
    }
  }
}

TEST_F(DeviceTest, LinearFilteringBlendsNeighbouringTexels) {
  const D3DCOLOR texels[2] = {0xFF000000, 0xFFFFFFFF};
  auto texture = MakeTexture(2, 1, D3DFMT_A8R8G8B8, texels, 4);
  device_->SetTexture(0, texture.Get());
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  // Two texels are spread over three pixels, so the magnification filter is the one that applies.
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  // The middle pixel samples u = 0.5, halfway between the two texel centres.
  DrawScreenQuad(-0.5f, 0, 2.5f, 4, 0xFFFFFFFF, 0, 0, 1, 1);
  EXPECT_TRUE(ColourNear(Pixel(ReadBack(), 1, 1), 0xFF808080, 2));
}

// A bump map offsets the next stage's lookup by (du, dv) through the 2×2 bump
// matrix: u' = u + M00·du + M10·dv, v' = v + M01·du + M11·dv.
class BumpMapping : public DeviceTest, public testing::WithParamInterface<D3DFORMAT> {};

TEST_P(BumpMapping, OffsetsTheNextStageThroughTheMatrix) {
  std::vector<uint8_t> bump;
  if (GetParam() == D3DFMT_V8U8) {
    // du comes first in memory, then dv, both signed: 127 is the largest byte and stands for +1.
    bump = {0, 127};  // du 0, dv +1
  } else {
    // Little-endian, so the last two bytes are 0x7FFF, the largest signed 16-bit value.
    bump = {0, 0, 0xFF, 0x7F};  // du 0, dv +1 (16-bit)
  }
  auto bumpMap = MakeTexture(1, 1, GetParam(), bump.data(), bump.size());
  const D3DCOLOR strip[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  auto lookup = MakeTexture(4, 1, D3DFMT_A8R8G8B8, strip, 4);
  // Stage states are DWORDs, and the matrix entries travel as the bit pattern of a float. A plain
  // conversion would turn 0.25 into 0.
  auto bits = [](float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
  };
  device_->SetTexture(0, bumpMap.Get());
  device_->SetTexture(1, lookup.Get());
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
  // With du at 0 this entry adds nothing. If du and dv were swapped it would move u by 1.0, once
  // round the strip, and pixel 0 would show strip[0].
  device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, bits(1.0f));
  device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT01, bits(0.0f));
  device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, bits(0.25f));  // dv moves u by a quarter
  device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, bits(0.0f));
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  // Four pixels at u = 0.125 .. 0.875 land one texel further on.
  DrawScreenQuad(-0.5f, 0, 3.5f, 4, 0xFFFFFFFF);
  const auto pixels = ReadBack();
  // u = 0.125 + 0.25 × 1 = 0.375, the centre of texel 1.
  EXPECT_TRUE(ColourNear(Pixel(pixels, 0, 1), strip[1], 0));
  EXPECT_TRUE(ColourNear(Pixel(pixels, 1, 1), strip[2], 0));
  EXPECT_TRUE(ColourNear(Pixel(pixels, 2, 1), strip[3], 0));
  // u = 0.875 + 0.25 = 1.125, which the default wrap addressing brings back to 0.125.
  EXPECT_TRUE(ColourNear(Pixel(pixels, 3, 1), strip[0], 0));  // wraps
}

// Both formats encode the same offset, so they share the expected pixels.
INSTANTIATE_TEST_SUITE_P(Formats, BumpMapping, testing::Values(D3DFMT_V8U8, D3DFMT_V16U16));

// A bump stage whose map is missing offsets nothing: the next stage draws
// its texture where it lies, as a lake whose document lost its ripples still
// shows its reflection.
TEST_F(DeviceTest, BumpStageWithoutItsMapLeavesTheNextStageUnmoved) {
  const D3DCOLOR strip[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  auto lookup = MakeTexture(4, 1, D3DFMT_A8R8G8B8, strip, 4);
  const float half = 0.5f;
  DWORD bits;
  std::memcpy(&bits, &half, 4);
  device_->SetTexture(1, lookup.Get());
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
  // Nonzero entries make a stray offset visible: a du of 1 alone would move u by 0.5, two texels
  // of the strip.
  for (auto entry : {D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01, D3DTSS_BUMPENVMAT10, D3DTSS_BUMPENVMAT11}) {
    device_->SetTextureStageState(0, entry, bits);
  }
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  DrawScreenQuad(-0.5f, 0, 3.5f, 4, 0xFFFFFFFF);
  const auto pixels = ReadBack();
  for (UINT x = 0; x < 4; ++x) EXPECT_TRUE(ColourNear(Pixel(pixels, x, 1), strip[x], 0)) << x;
}

TEST_F(DeviceTest, CameraSpacePositionsThroughATextureMatrix) {
  struct Vertex {
    float x, y, z;
  };
  // A rectangle over the whole target in an orthographic view of 0..64 × 0..48.
  const Vertex quad[4] = {{0, 48, 0.5f}, {0, 0, 0.5f}, {64, 48, 0.5f}, {64, 0, 0.5f}};
  D3DXMATRIX projection, identity, scale;
  // Bottom is 48 and top is 0, so y runs downwards as on the screen.
  D3DXMatrixOrthoOffCenterLH(&projection, 0, 64, 48, 0, 0, 1);
  D3DXMatrixIdentity(&identity);
  D3DXMatrixScaling(&scale, 1.0f / 64, 1.0f / 48, 1.0f);  // u = x / 64, v = y / 48
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  // With world and view both identity, camera space positions equal the vertex positions.
  device_->SetTransform(D3DTS_VIEW, &identity);
  device_->SetTransform(D3DTS_WORLD, &identity);
  device_->SetTransform(D3DTS_TEXTURE0, &scale);
  // The vertices have no normals, and Direct3D lights untransformed vertices unless told
  // otherwise.
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // The vertices carry no texture coordinates; the stage takes their camera space position
  // instead.
  device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
  // Texture matrices are ignored until this flag is set; two components, u and v, are passed on.
  device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  const D3DCOLOR strip[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  auto texture = MakeTexture(4, 1, D3DFMT_A8R8G8B8, strip, 4);
  device_->SetTexture(0, texture.Get());
  // Plain XYZ, not already transformed positions, so that the matrices above take part.
  device_->SetFVF(D3DFVF_XYZ);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
  const auto pixels = ReadBack();
  for (UINT i = 0; i < 4; ++i) {
    // Pixel 8 + 16i gives u = 0.125 + 0.25i, the middle of texel i, which is 16 pixels wide; half
    // a pixel either way changes nothing.
    EXPECT_TRUE(ColourNear(Pixel(pixels, 8 + 16 * i, 20), strip[i], 0)) << "quarter " << i;
  }
}

}  // namespace
}  // namespace gd
