// Effects: parsing our format, two passes with named parameters, saved and
// restored state, failures with their logs, and the device-reset contract.

#include "platform/renderer/D3DXEffect.h"
#include "tests/platform/DeviceFixture.h"

namespace gd {
namespace {

// Runs effects written in the text format on a real device and judges them by pixels read back, by
// device state and by error logs; two tests further down parse text without a device. A typical
// test passes source text to Create, sets parameters by name, picks a technique and lets
// DrawPasses run its passes, then looks at the result with ReadBack. DrawPasses sets WorldViewProj
// itself, so an effect drawn through it must declare that matrix. The source below is shared by
// several tests: TwoPass exercises states, samplers and a texture, Weighted a float array.
const char* const kTwoPassEffect = R"(glimmerdeck-effect 1
# A flat tint, then the scene texture added on top, scaled.
float4 Tint = 0 0 0 1
float Strength = 1
float4x4 WorldViewProj
float Weights[3]
texture SceneTex

technique TwoPass
  pass
    vertex Quad
    fragment Flat
    state ALPHABLENDENABLE FALSE
  end
  pass
    vertex Quad
    fragment Add
    state ALPHABLENDENABLE TRUE
    state SRCBLEND ONE
    state DESTBLEND ONE
    sampler SceneTex MAGFILTER POINT
    sampler SceneTex ADDRESSU CLAMP
  end
end

technique Weighted
  pass
    vertex Quad
    fragment Weighted
  end
end

shader Quad
out vec2 uv;
void main() {
  gl_Position = ToScreen(WorldViewProj * vec4(inPosition.xyz, 1.0));
  uv = inTexCoord0.xy;
}
end shader

shader Flat
void main() { fragColor = Tint; }
end shader

shader Add
in vec2 uv;
void main() { fragColor = texture(SceneTex, uv) * Strength; }
end shader

shader Weighted
void main() { fragColor = vec4(Weights[0], Weights[1], Weights[2], 1.0); }
end shader
)";

// The size of this struct is passed as the vertex stride, so its fields must stay in the order and
// size the vertex format implies: three floats of position, then one pair of texture coordinates,
// 20 bytes together.
struct QuadVertex {  // D3DFVF_XYZ | D3DFVF_TEX1, in pixels
  float x, y, z, u, v;
};

class EffectTest : public DeviceTest {
 protected:
  // The result code of the creation is dropped: a failure shows as a null pointer, which callers
  // must test before use. The log is written only if an error buffer came back; otherwise the
  // caller's string keeps what it held.
  ComPtr<ID3DXEffect> Create(const std::string& text, std::string* log = nullptr) {
    ComPtr<ID3DXEffect> effect;
    ComPtr<ID3DXBuffer> errors;
    D3DXCreateEffect(device_.Get(), text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, nullptr,
                     effect.Put(), errors.Put());
    if (log && errors) *log = static_cast<const char*>(errors->GetBufferPointer());
    return effect;
  }

  // Runs every pass of the current technique over a pixel rectangle.
  void DrawPasses(ID3DXEffect* effect, float x0, float y0, float x1, float y1) {
    D3DXMATRIX projection;
    // Bottom is kHeight and top is 0, so y runs downwards and vertex coordinates are pixels of the
    // target. The depth range 0 to 1 contains the 0.5 used for the quad.
    D3DXMatrixOrthoOffCenterLH(&projection, 0, kWidth, kHeight, 0, 0, 1);
    effect->SetMatrix("WorldViewProj", &projection);
    // Strip order: bottom left, top left, bottom right, top right, which gives two triangles. The
    // v coordinate is 0 along y0, so the texture's first row is at the top.
    const QuadVertex quad[4] = {{x0, y1, 0.5f, 0, 1}, {x0, y0, 0.5f, 0, 0}, {x1, y1, 0.5f, 1, 1}, {x1, y0, 0.5f, 1, 0}};
    UINT passes = 0;
    // A failed assertion leaves only this helper, not the test that called it, which then goes on
    // to its own pixel checks.
    ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
    for (UINT i = 0; i < passes; ++i) {
      effect->BeginPass(i);
      // DrawPrimitiveUP gets no description of its vertices other than the stride, so the format
      // has to be set before the draw.
      device_->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
      device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
      effect->EndPass();
    }
    // Must follow the last EndPass: this is the step that puts back the device state the passes
    // changed, which EndRestoresWhatThePassesChanged relies on.
    effect->End();
  }
};

TEST_F(EffectTest, TwoPassesWithNamedParameters) {
  auto effect = Create(kTwoPassEffect);
  ASSERT_TRUE(effect);
  // Grey 0x40 in each colour channel; with Strength 0.5 the second pass adds 0x20 to each.
  auto scene = SolidTexture(0xFF404040);
  // 0.25 × 255 is 63.75, near 0x40, and 0.5 × 255 is 127.5, which may land on either side; hence
  // the tolerance of 2 in the comparisons.
  const D3DXVECTOR4 tint(0.25f, 0.0f, 0.5f, 1.0f);
  effect->SetVector("Tint", &tint);
  effect->SetFloat("Strength", 0.5f);
  effect->SetTexture("SceneTex", scene.Get());
  ASSERT_EQ(effect->SetTechnique("TwoPass"), S_OK);
  // Black differs from the expected colour in all three channels, so a pixel the quad should not
  // reach is told apart from one it covers.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  DrawPasses(effect.Get(), 10, 5, 20, 15);
  const auto pixels = ReadBack();
  // Tint (0x40, 0x00, 0x80) plus half of 0x40 in every channel.
  EXPECT_TRUE(ColourNear(Pixel(pixels, 15, 10), D3DCOLOR_XRGB(0x60, 0x20, 0xA0), 2));
  // Matrices arrive in row-vector form and pixels land where Direct3D puts them.
  EXPECT_TRUE(ColourNear(Pixel(pixels, 10, 5), D3DCOLOR_XRGB(0x60, 0x20, 0xA0), 2));
  // The last pixel inside: the quad from (10, 5) to (20, 15) covers columns 10 to 19 and rows 5 to
  // 14.
  EXPECT_TRUE(ColourNear(Pixel(pixels, 19, 14), D3DCOLOR_XRGB(0x60, 0x20, 0xA0), 2));
  // Direct3D 9 has pixel centres at whole coordinates, so the quad's edges run exactly through
  // centres. The top-left rule takes column 10 and row 5 but leaves out column 20 and row 15; a
  // shift of half a pixel the wrong way would colour one of these two neighbours or lose a corner
  // checked above.
  EXPECT_EQ(Pixel(pixels, 9, 5), 0xFF000000u);
  EXPECT_EQ(Pixel(pixels, 20, 15), 0xFF000000u);
}

TEST_F(EffectTest, FloatArraysAndUnknownNames) {
  auto effect = Create(kTwoPassEffect);
  ASSERT_TRUE(effect);
  const float weights[3] = {1.0f, 0.5f, 0.0f};
  EXPECT_EQ(effect->SetFloatArray("Weights", weights, 3), S_OK);
  EXPECT_EQ(effect->SetFloat("NotDeclared", 1.0f), D3DERR_INVALIDCALL);
  // Tint exists but is a float4, so the type is checked as well as the name, even when the texture
  // given is null.
  EXPECT_EQ(effect->SetTexture("Tint", nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->SetTechnique("NoSuchTechnique"), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect->SetTechnique("Weighted"), S_OK);
  DrawPasses(effect.Get(), 0, 0, kWidth, kHeight);
  // The weights become the colour directly: 1.0 gives 0xFF, 0.0 gives 0x00, and 0.5 gives 127.5,
  // so 0x7F and 0x80 are both accepted.
  EXPECT_TRUE(ColourNear(Pixel(ReadBack(), 3, 3), D3DCOLOR_XRGB(0xFF, 0x80, 0x00), 1));
}

TEST_F(EffectTest, EndRestoresWhatThePassesChanged) {
  auto effect = Create(kTwoPassEffect);
  ASSERT_TRUE(effect);
  auto mine = SolidTexture(0xFF00FF00);
  device_->SetTexture(0, mine.Get());
  // This value and the address mode below differ from what the second pass sets (ONE and CLAMP),
  // so a state left behind by the effect cannot pass for a restored one.
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  auto scene = SolidTexture(0xFF404040);
  effect->SetTexture("SceneTex", scene.Get());
  effect->SetTechnique("TwoPass");
  DrawPasses(effect.Get(), 0, 0, kWidth, kHeight);
  DWORD value = 0;
  device_->GetRenderState(D3DRS_SRCBLEND, &value);
  EXPECT_EQ(value, DWORD{D3DBLEND_SRCALPHA});
  // The test never sets this state itself. The last pass turns blending on, so reading FALSE shows
  // that the value from before Begin is back, not the one the last pass left.
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
  EXPECT_EQ(value, DWORD{FALSE});
  device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &value);
  EXPECT_EQ(value, DWORD{D3DTADDRESS_MIRROR});
  ComPtr<IDirect3DBaseTexture9> bound;
  device_->GetTexture(0, bound.Put());
  // Compares the pointers: the very same texture object must be bound again, not just one of the
  // same colour.
  EXPECT_EQ(bound.Get(), mine.Get());
  // The fixed-function pipeline draws again once the effect is done.
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  DrawScreenQuad(0, 0, kWidth, kHeight, 0xFFFFFFFF);
  EXPECT_TRUE(ColourNear(Pixel(ReadBack(), 3, 3), 0xFF00FF00, 0));
}

TEST_F(EffectTest, BadSourcesFailWithAnExplanation) {
  struct Case {
    const char* what;
    std::string text;
    const char* logMentions;
  };
  // Valid pieces from which the cases are put together, so that each case can spoil one thing and
  // leave the rest in order. The shaders use no parameters, which lets a case declare whichever it
  // needs.
  const std::string header = "glimmerdeck-effect 1\n";
  const std::string pass = "technique T\n pass\n  vertex V\n  fragment F\n end\nend\n";
  const std::string shaders = "shader V\nvoid main() { gl_Position = inPosition; }\nend shader\n"
                              "shader F\nvoid main() { fragColor = vec4(1.0); }\nend shader\n";
  // Each text is paired with a fragment its log must contain, so rewording an error message may
  // need a change here. In "placing without a matrix" the shaders appended at the end define V a
  // second time; the expected message appears only while the earlier line is the one reported.
  const Case cases[] = {
      {"no header", pass + shaders, "header"},
      {"unknown keyword", header + "colour Tint\n" + pass + shaders, "unknown keyword"},
      {"undefined shader", header + pass, "is not defined"},
      {"no technique", header + shaders, "no technique"},
      {"unknown render state",
       header + "technique T\n pass\n  vertex V\n  fragment F\n  state FOG TRUE\n end\nend\n" +
           shaders,
       "render state"},
      {"sampler of a non-texture",
       header +
           "float X\ntechnique T\n pass\n  vertex V\n  fragment F\n  sampler X MINFILTER LINEAR\n "
           "end\nend\n" +
           shaders,
       "not a texture"},
      {"shader without end", header + pass + "shader V\nvoid main() {}\n", "end shader"},
      {"parameter declared twice", header + "float X\nfloat4 X\n" + pass + shaders,
       "declared twice"},
      {"shader defined twice", header + pass + shaders + "shader F\nvoid main() {}\nend shader\n",
       "defined twice"},
      {"placing with a matrix not declared",
       header + pass + "shader V places-with M\nvoid main() {}\nend shader\n" +
           "shader F\nvoid main() { fragColor = vec4(1.0); }\nend shader\n",
       "not a float4x4"},
      {"placing with a parameter that is no matrix",
       header + "float4 M\n" + pass + "shader V places-with M\nvoid main() {}\nend shader\n" +
           "shader F\nvoid main() { fragColor = vec4(1.0); }\nend shader\n",
       "not a float4x4"},
      {"a fragment shader that places vertices",
       header + "float4x4 M\n" + pass + "shader V\nvoid main() { gl_Position = inPosition; }\nend shader\n" +
           "shader F places-with M\nvoid main() { fragColor = vec4(1.0); }\nend shader\n",
       "cannot be a fragment shader"},
      {"placing without a matrix", header + pass + "shader V places-with\nvoid main() {}\nend shader\n" + shaders,
       "places-with MATRIX"},
      {"GLSL that does not compile",
       header + pass +
           "shader V\nvoid main() { gl_Position = nothing; }\nend shader\n"
           "shader F\nvoid main() { fragColor = vec4(1.0); }\nend shader\n",
       "vertex shader"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a message from the case before cannot satisfy the search; a failure
    // that gives no log leaves it empty and is reported.
    std::string log;
    EXPECT_FALSE(Create(c.text, &log)) << c.what;
    EXPECT_NE(log.find(c.logMentions), std::string::npos) << c.what << ": " << log;
  }
}

// Each technique is linked when it is first drawn with. One whose stages
// compile but do not fit together is refused then, and only it: the effect
// was made, and its other technique draws.
TEST_F(EffectTest, ATechniqueIsLinkedWhenFirstDrawnWith) {
  // Unfed declares NeverDefined and calls it without a body. That is valid for compiling a single
  // GLSL stage, and fails only when the program is linked.
  const std::string text =
      "glimmerdeck-effect 1\nfloat4x4 WorldViewProj\n"
      "technique Unlinkable\n pass\n  vertex V\n  fragment Unfed\n end\nend\n"
      "technique Green\n pass\n  vertex V\n  fragment F\n end\nend\n"
      "shader V\nvoid main() { gl_Position = ToScreen(WorldViewProj * vec4(inPosition.xyz, 1.0)); }\nend shader\n"
      "shader F\nvoid main() { fragColor = vec4(0.0, 1.0, 0.0, 1.0); }\nend shader\n"
      "shader Unfed\nvec4 NeverDefined();\nvoid main() { fragColor = NeverDefined(); }\nend shader\n";
  std::string log;
  auto effect = Create(text, &log);
  ASSERT_TRUE(effect) << log;

  UINT passes = 0;
  EXPECT_EQ(effect->Begin(&passes, 0), D3DERR_INVALIDCALL) << "the first technique is current";
  // Asked twice because the first refusal must not leave the technique marked as ready. No End
  // follows, as neither Begin succeeded.
  EXPECT_EQ(effect->Begin(&passes, 0), D3DERR_INVALIDCALL) << "and stays refused";
  ASSERT_EQ(effect->SetTechnique("Green"), S_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  DrawPasses(effect.Get(), 0, 0, kWidth, kHeight);
  EXPECT_TRUE(ColourNear(Pixel(ReadBack(), 3, 3), 0xFF00FF00, 0));
}

// A quad drawn through an effect, in the same place each frame with a new
// colour: where the vertex shader leaves placing to us the device draws the
// frame again only in the 64-pixel squares the quad reaches, and the frame
// is the one drawn whole; where the shader places the quad itself, the
// device cannot know where it lands and draws all of it. The parameter and
// the device's transform put the quad in different places, so a draw
// bounded with the wrong matrix misses the quad.
TEST_F(EffectTest, AnEffectDrawIsDrawnAgainOnlyWhereTheMatrixPlacingItsVerticesPutsThem) {
  // Both sizes are multiples of 64, 4 by 3 squares, so damage to the whole frame ends exactly at
  // the frame's edges.
  constexpr UINT kW = 256, kH = 192;
  CreateDevice(kW, kH, FALSE);
  // Holds everything but shader V, which each case supplies in its own way.
  const std::string effectHead = "glimmerdeck-effect 1\nfloat4 Tint\nfloat4x4 WorldViewProj\n"
                                 "technique T\n pass\n  vertex V\n  fragment F\n end\nend\n"
                                 "shader F\nvoid main() { fragColor = Tint; }\nend shader\n";
  struct Case {
    const char* what;
    std::string vertexShader;
    RECT damage;  // the quad's place grown to whole squares
  };
  // The quad spans x 70 to 120 and y 80 to 100. Placed by the parameter it lies within the square
  // from (64, 64) to (128, 128). The device's transform moves it 64 to the right, to x 134 to 184,
  // and so into the next square, 128 to 192. The last case places it like the first, but the
  // damage is the whole 256 by 192 frame.
  const Case cases[] = {
      {"with its matrix parameter", "shader V places-with WorldViewProj\nvoid main() {}\nend shader\n",
       RECT{64, 64, 128, 128}},
      {"with the device's transform", "shader V places-with gd_WorldViewProj\nvoid main() {}\nend shader\n",
       RECT{128, 64, 192, 128}},
      {"by the shader itself",
       "shader V\nvoid main() { gl_Position = ToScreen(WorldViewProj * vec4(inPosition.xyz, 1.0)); }\nend shader\n",
       RECT{0, 0, static_cast<LONG>(kW), static_cast<LONG>(kH)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string log;
    auto effect = Create(effectHead + c.vertexShader, &log);
    ASSERT_TRUE(effect) << log;
    D3DXMATRIX projection, shift, identity;
    D3DXMatrixOrthoOffCenterLH(&projection, 0, kW, kH, 0, 0, 1);
    D3DXMatrixTranslation(&shift, 64, 0, 0);
    D3DXMatrixIdentity(&identity);
    effect->SetMatrix("WorldViewProj", &projection);
    // Only the device's world transform gets the shift; the effect's parameter is the plain
    // projection. This difference is what tells the two matrices apart in the damage.
    device_->SetTransform(D3DTS_WORLD, &shift);
    device_->SetTransform(D3DTS_VIEW, &identity);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    const QuadVertex quad[4] = {
        {70, 100, 0.5f, 0, 1}, {70, 80, 0.5f, 0, 0}, {120, 100, 0.5f, 1, 1}, {120, 80, 0.5f, 1, 0}};
    auto draw = [&](const D3DXVECTOR4& tint) {
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
      effect->SetVector("Tint", &tint);
      UINT passes = 0;
      ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
      effect->BeginPass(0);
      device_->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
      device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
      effect->EndPass();
      effect->End();
    };
    // Issues the same frame twice, first inside the probe and then for real, and presents it. Both
    // draws must get the same tint, so that what the probe saw is what is then drawn.
    auto tracked = [&](const D3DXVECTOR4& tint) {
      device_->BeginDamageProbe();
      draw(tint);
      device_->EndDamageProbe();
      draw(tint);
      device_->Present(nullptr, nullptr, 0, nullptr);
    };
    device_->SetDamageTracking(true);
    // The red frame is the one to compare against. The green one differs from it only in the tint,
    // so the damage comes from the quad alone, and a region that missed the quad could not turn it
    // green.
    tracked(D3DXVECTOR4(1, 0, 0, 1));
    tracked(D3DXVECTOR4(0, 1, 0, 1));
    const std::vector<RECT> damage = device_->DamageRects();
    // Stops the test here if the count is wrong, since the lines below index the first rectangle.
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].left, c.damage.left);
    EXPECT_EQ(damage[0].top, c.damage.top);
    EXPECT_EQ(damage[0].right, c.damage.right);
    EXPECT_EQ(damage[0].bottom, c.damage.bottom);
    const std::vector<D3DCOLOR> partly = ReadBack();
    // With tracking off the same green frame is drawn once more, without a probe, to serve as the
    // reference for the partly drawn one.
    device_->SetDamageTracking(false);
    draw(D3DXVECTOR4(0, 1, 0, 1));
    const std::vector<D3DCOLOR> whole = ReadBack();
    EXPECT_TRUE(partly == whole) << "the frame drawn in part differs from the frame drawn whole";
    // Two frames that both lack the quad would also be equal, so its pixels are counted: 120 − 70
    // is 50 columns and 100 − 80 is 20 rows, 1000 pixels in pure green. The grey background does
    // not count.
    size_t green = 0;
    for (D3DCOLOR pixel : whole) green += pixel == 0xFF00FF00 ? 1 : 0;
    EXPECT_EQ(green, size_t{50 * 20}) << "the quad is drawn";
  }
}

TEST(EffectSourceTest, EachTechniqueSaysWhetherItKeepsTheBackgroundUnderADarkMask) {
  const std::string shaders =
      "shader V\nvoid main() { gl_Position = inPosition; }\nend shader\n"
      "shader F\nvoid main() { fragColor = vec4(1.0); }\nend shader\n";
  const std::string pass = " pass\n  vertex V\n  fragment F\n end\n";
  std::string error;
  // The second technique lacks the line, which shows that the flag belongs to one technique and
  // does not carry over to the next.
  const auto parsed = gd::ParseEffect("glimmerdeck-effect 1\ntechnique Keeps\n keeps-background-where-mask-dark\n" +
                                          pass + "end\ntechnique Changes\n" + pass + "end\n" + shaders,
                                      &error);
  ASSERT_TRUE(parsed) << error;
  ASSERT_EQ(parsed->techniques.size(), 2u);
  EXPECT_TRUE(parsed->techniques[0].keepsBackgroundWhereMaskDark);
  EXPECT_FALSE(parsed->techniques[1].keepsBackgroundWhereMaskDark);
  // Only on a line of its own, in a technique and outside its passes.
  for (const std::string& misplaced :
       {"technique T\n keeps-background-where-mask-dark yes\n" + pass + "end\n",
        std::string("technique T\n pass\n  vertex V\n  fragment F\n  keeps-background-where-mask-dark\n end\nend\n"),
        "keeps-background-where-mask-dark\ntechnique T\n" + pass + "end\n"}) {
    // The three texts put a word after the keyword, place it inside a pass, and place it before
    // any technique.
    EXPECT_FALSE(gd::ParseEffect("glimmerdeck-effect 1\n" + misplaced + shaders, &error)) << misplaced;
  }
}

TEST(EffectSourceTest, ManyParametersAndShadersParseInLinearTime) {
  // 90,000 parameters and 2,000 shaders, each looked up by name while parsing
  // (to refuse a second declaration) and the shaders again for every pass.
  std::string text = "glimmerdeck-effect 1\n";
  // Nothing here measures time; a slow lookup shows as a test that takes far too long. Comparing
  // 90,000 names pairwise would take about 4 billion comparisons.
  for (int i = 0; i < 90000; ++i) text += "float P" + std::to_string(i) + "\n";
  text += "technique T\n";
  // The passes name shaders that are defined only further down, so names must resolve regardless
  // of order. S0 serves as the fragment shader of all 2,000 passes and as the vertex shader of the
  // first.
  for (int i = 0; i < 2000; ++i)
    text += " pass\n  vertex S" + std::to_string(i) + "\n  fragment S0\n end\n";
  text += "end\n";
  for (int i = 0; i < 2000; ++i)
    text += "shader S" + std::to_string(i) + "\nvoid main() {}\nend shader\n";
  std::string error;
  const auto parsed = gd::ParseEffect(text, &error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->parameters.size(), 90000u);
  ASSERT_NE(parsed->Parameter("P45000"), nullptr);
  // Parameters keep the order of their declaration, starting at P0, so the name's number is its
  // index. The lookup must return the element in the list itself, not a copy.
  EXPECT_EQ(parsed->Parameter("P45000"), &parsed->parameters[45000]);
  ASSERT_NE(parsed->Shader("S1999"), nullptr);
  // The names end at P89999, so this is the first one not declared.
  EXPECT_EQ(parsed->Parameter("P90000"), nullptr);
}

TEST_F(EffectTest, ResetWaitsUntilTheEffectLetsGo) {
  auto effect = Create(kTwoPassEffect);
  ASSERT_TRUE(effect);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = kWidth;
  pp.BackBufferHeight = kHeight;
  pp.BackBufferFormat = D3DFMT_A8R8G8B8;
  device_->MarkLost();
  // The effect still holds on to the device here, so the reset is refused; the same call succeeds
  // once OnLostDevice has been called. The order is OnLostDevice, Reset, OnResetDevice.
  EXPECT_EQ(device_->Reset(&pp), D3DERR_INVALIDCALL);
  effect->OnLostDevice();
  EXPECT_EQ(device_->Reset(&pp), S_OK);
  effect->OnResetDevice();
  // Still usable after the reset.
  const D3DXVECTOR4 tint(1, 0, 0, 1);
  effect->SetVector("Tint", &tint);
  // With a strength of zero the second pass adds nothing, so the result is the tint alone and the
  // test can do without setting SceneTex.
  effect->SetFloat("Strength", 0.0f);
  effect->SetTechnique("TwoPass");
  DrawPasses(effect.Get(), 0, 0, kWidth, kHeight);
  EXPECT_TRUE(ColourNear(Pixel(ReadBack(), 3, 3), 0xFFFF0000, 1));
}

}  // namespace
}  // namespace gd
