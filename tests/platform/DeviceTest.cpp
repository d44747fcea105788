// The device on a headless context: clears, pre-transformed coverage,
// blending, culling, read-back.

#include <cstring>

#include "tests/platform/DeviceFixture.h"

namespace gd {
namespace {

// This must describe ScreenVertex member by member: four floats of position, the colour, one pair
// of texture coordinates. XYZRHW positions are already in screen pixels and skip the transforms.
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Draws an untextured screen rectangle covering pixels [x0, x1) × [y0, y1).
void FillRect(IDirect3DDevice9* device, float x0, float y0, float x1, float y1, D3DCOLOR colour) {
  // The strip runs bottom left, top left, bottom right, top right. That is clockwise on screen, so
  // the default culling of counter-clockwise triangles keeps it.
  const ScreenVertex quad[4] = {{x0, y1, 0, 1, colour, 0, 1}, {x0, y0, 0, 1, colour, 0, 0},
                                {x1, y1, 0, 1, colour, 1, 1}, {x1, y0, 0, 1, colour, 1, 0}};
  device->SetFVF(kScreenFvf);
  // Stage states persist between draws. Selecting the diffuse colour for both colour and alpha
  // lets the vertex colour through unchanged, whatever an earlier draw had set.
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
  // The opposite corner shows that the clear reached the whole surface.
  EXPECT_TRUE(ColourNear(Pixel(pixels, kWidth - 1, kHeight - 1), 0xFF204080, 0, true));
}

TEST_F(DeviceTest, ClearRespectsTheViewportAndTopRowComesFirst) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // The viewport takes in rows 0 to 7, and the second clear is confined to it. Row 7 must
  // therefore be red and row 8 still black, which also shows that ReadBack returns the top row
  // first.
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
  // The inside probes include the first and last covered pixels, (10, 5) and (19, 14). The outside
  // ones sit one pixel beyond the left, right, top and bottom edges, so a shift of a single pixel
  // in either direction fails.
  for (const Probe p : {Probe{10, 5, true}, Probe{19, 14, true}, Probe{9, 5, false}, Probe{20, 5, false},
                        Probe{10, 4, false}, Probe{10, 15, false}, Probe{15, 10, true}}) {
    EXPECT_TRUE(ColourNear(Pixel(pixels, p.x, p.y), p.inside ? 0xFF00FF00 : 0xFF000000, 0))
        << "pixel " << p.x << ", " << p.y;
  }
}

TEST_F(DeviceTest, VertexColoursAreBgraBytes) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  FillRect(device_.Get(), 0, 0, kWidth, kHeight, 0xFF123456);
  // All three colour bytes differ, so two channels swapped on the way in or out would show.
  EXPECT_TRUE(ColourNear(Pixel(ReadBack(), 30, 30), 0xFF123456, 1));
}

TEST_F(DeviceTest, BlendModesMixWithWhatIsThere) {
  // The source factor 0x80 / 255 is about 0.502. Blending gives red 255 * 0.502 = 0x80 and blue
  // 255 * 0.498 = 0x7F; with a destination factor of one, blue stays 0xFF. ColourNear ignores
  // alpha unless asked, so the top byte of expected is not checked.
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
    // Each case needs the blue background again, since the one before has drawn over it.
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
  // The mode names the winding that is thrown away: D3DCULL_CCW removes the counter-clockwise
  // right triangle and keeps the left one, and D3DCULL_CW does the opposite.
  for (const Case k : {Case{D3DCULL_NONE, true, true}, Case{D3DCULL_CCW, true, false}, Case{D3DCULL_CW, false, true}}) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->SetRenderState(D3DRS_CULLMODE, k.cull);
    device_->SetFVF(kScreenFvf);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, triangles, sizeof(ScreenVertex));
    const auto pixels = ReadBack();
    // (6, 6) lies inside the left triangle and (38, 6) inside the right one, both well away from
    // the edges.
    EXPECT_EQ(Pixel(pixels, 6, 6) == 0xFFFFFFFF, k.leftDrawn) << "cull " << k.cull;
    EXPECT_EQ(Pixel(pixels, 38, 6) == 0xFFFFFFFF, k.rightDrawn) << "cull " << k.cull;
  }
}

// An eviction deletes every generated program; drawing right after it, even
// in the shape last drawn, makes what it needs again.
TEST_F(DeviceTest, EvictionDeletesEveryGeneratedProgram) {
  const auto green = SolidTexture(0xFF00FF00);
  // Draws without a texture. FillRect also sets the stage back to diffuse only, so this works
  // after textured() has changed it.
  const auto plain = [&] {
    device_->SetTexture(0, nullptr);
    FillRect(device_.Get(), 0, 0, kWidth, kHeight, 0xFF0000FF);
    return Pixel(ReadBack(), 5, 5);
  };
  // Draws with the texture multiplied by the diffuse colour. White as diffuse leaves the green
  // texel as it is.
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
  // The two drawings differ in their stage setup and need one program each. The count has to be 2
  // here for the drop to 0 to mean anything.
  ASSERT_EQ(device_->FixedFunctionProgramCount(), 2u);
  EXPECT_EQ(device_->EvictManagedResources(), S_OK);
  EXPECT_EQ(device_->FixedFunctionProgramCount(), 0u);

  // The state is still the textured drawing's.
  EXPECT_TRUE(ColourNear(textured(), 0xFF00FF00, 1));
  EXPECT_EQ(device_->FixedFunctionProgramCount(), 1u);
  EXPECT_TRUE(ColourNear(plain(), 0xFF0000FF, 1));
  EXPECT_EQ(device_->FixedFunctionProgramCount(), 2u);
}

// A vertex buffer's locks hand out its own contents: zeroed at first, what
// the last unlock left, a part of it on its own; what was written is drawn.
TEST_F(DeviceTest, BufferLocksHandOutAndKeepTheBuffersContents) {
  ComPtr<IDirect3DVertexBuffer9> buffer;
  ASSERT_EQ(device_->CreateVertexBuffer(4 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, kScreenFvf, D3DPOOL_MANAGED,
                                        buffer.Put(), nullptr),
            S_OK);
  // Offset 0 with size 0 locks the whole buffer. The pointer is good only until Unlock, which is
  // left to the caller.
  const auto lockAll = [&](DWORD flags) {
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, flags), S_OK);
    return static_cast<ScreenVertex*>(data);
  };
  // Draws the buffer as one quad over black and returns the pixels. The stream is unbound
  // afterwards, so the buffer is not in use by the device when it is next locked.
  const auto draw = [&] {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->SetFVF(kScreenFvf);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device_->SetStreamSource(0, buffer.Get(), 0, sizeof(ScreenVertex));
    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    device_->SetStreamSource(0, nullptr, 0, 0);
    return ReadBack();
  };

  const ScreenVertex* fresh = lockAll(D3DLOCK_READONLY);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh[3].x, 0.0f);
  EXPECT_EQ(fresh[3].colour, 0u);
  ASSERT_EQ(buffer->Unlock(), S_OK);

  // The left half in red, written anew.
  const float h = kHeight;
  const ScreenVertex left[4] = {{0, h, 0, 1, 0xFFFF0000, 0, 1}, {0, 0, 0, 1, 0xFFFF0000, 0, 0},
                                {16, h, 0, 1, 0xFFFF0000, 1, 1}, {16, 0, 0, 1, 0xFFFF0000, 1, 0}};
  // A discarding lock gives up the old contents, so all four vertices are written.
  std::memcpy(lockAll(D3DLOCK_DISCARD), left, sizeof(left));
  ASSERT_EQ(buffer->Unlock(), S_OK);
  auto pixels = draw();
  // The quad ends at x = 16, so column 8 is inside it and column 24 outside.
  EXPECT_TRUE(ColourNear(Pixel(pixels, 8, 4), 0xFFFF0000, 0));
  EXPECT_TRUE(ColourNear(Pixel(pixels, 24, 4), 0xFF000000, 0));

  // The right-hand pair alone, read and moved to the far edge, turns green.
  void* data = nullptr;
  // Offset and size are in bytes. Skipping two vertices makes right[0] and right[1] the buffer's
  // vertices 2 and 3, the pair at x = 16.
  ASSERT_EQ(buffer->Lock(2 * sizeof(ScreenVertex), 2 * sizeof(ScreenVertex), &data, 0), S_OK);
  auto* right = static_cast<ScreenVertex*>(data);
  EXPECT_EQ(right[0].x, 16.0f);
  EXPECT_EQ(right[1].colour, 0xFFFF0000u);
  for (int i = 0; i < 2; ++i) right[i].x = static_cast<float>(kWidth), right[i].colour = 0xFF00FF00;
  ASSERT_EQ(buffer->Unlock(), S_OK);
  pixels = draw();
  const auto red = [](D3DCOLOR c) { return c >> 16 & 0xFF; };
  const auto green = [](D3DCOLOR c) { return c >> 8 & 0xFF; };
  // Red now fades into green over 64 columns. Near the left edge red is about 255 * 63 / 64 = 251,
  // near the right edge green is about 247, both above 0xF0 = 240. In between the two add up to
  // about 255, which the check at column 40 uses.
  EXPECT_GT(red(Pixel(pixels, 1, 4)), 0xF0u) << "the left edge keeps its red";
  EXPECT_GT(green(Pixel(pixels, kWidth - 2, 4)), 0xF0u) << "the right edge is green";
  EXPECT_GT(red(Pixel(pixels, 40, 4)) + green(Pixel(pixels, 40, 4)), 0xF0u) << "the quad now reaches across";

  // This lock is held through the refused locks below, and the Unlock after them ends it.
  const ScreenVertex* after = lockAll(D3DLOCK_READONLY);
  EXPECT_EQ(after[0].colour, 0xFFFF0000u);
  EXPECT_EQ(after[3].x, static_cast<float>(kWidth));

  // Misuse is refused and changes nothing.
  struct Case {
    UINT offset, size;
    const char* what;
  };
  // Both ranges would be valid on an unlocked buffer, so the lock already held is the reason for
  // the refusal.
  for (const Case& c : {Case{0, 0, "a second lock"}, Case{8, 8, "a second lock of a part"}}) {
    EXPECT_EQ(buffer->Lock(c.offset, c.size, &data, 0), D3DERR_INVALIDCALL) << c.what;
  }
  ASSERT_EQ(buffer->Unlock(), S_OK);
  EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL) << "an unlock without a lock";
  const UINT size = 4 * sizeof(ScreenVertex);
  // The buffer is 4 * 28 = 112 bytes. The cases start at 112, run from 108 to 116, and ask for 113
  // bytes. The first shows that size 0 does not excuse an offset at the end.
  for (const Case& c : {Case{size, 0, "from the end"}, Case{size - 4, 8, "past the end"}, Case{0, size + 1, "longer"}}) {
    EXPECT_EQ(buffer->Lock(c.offset, c.size, &data, 0), D3DERR_INVALIDCALL) << c.what;
  }
  // After the refusals the buffer can still be locked and holds the vertex moved earlier.
  EXPECT_EQ(lockAll(D3DLOCK_READONLY)[3].x, static_cast<float>(kWidth));
  EXPECT_EQ(buffer->Unlock(), S_OK);
}

}  // namespace
}  // namespace gd
