// What damages a still draw between two frames: a state that decides its
// pixels does, a state that does not decide them (the transforms and lights
// left behind by earlier draws, under a quad in screen vertices) does not.

#include "platform/renderer/D3DXMath.h"
#include "tests/platform/DeviceFixture.h"

namespace gd {
namespace {

// Draws a quad in two tracked frames, the second with one state changed, and checks whether the
// reported damage covers the square the quad lies in. Each case names the kind of vertices, the
// change and the expected answer. The first frame is the baseline; both set every state the cases
// alter before drawing, so the change is the only difference between them. The second frame's
// pixels are then compared with the same frame drawn with tracking off, since redrawing less must
// not alter the picture.
struct LitVertex {  // D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR colour;
};

// The quad covers (70, 80) to (120, 100): the 64-pixel square from (64, 64).
constexpr RECT kQuadSquare{64, 64, 128, 128};

struct Case {
  const char* what;
  bool screenVertices;  // else placed by the transforms and lit
  // A change made before the second frame's quad.
  void (*change)(IDirect3DDevice9* device);
  bool damaged;  // the quad's square is drawn again
};

// The light shines along +z and the lit quad's normals point along -z, straight at it, so the
// diffuse term is at its full 1.
D3DLIGHT9 WhiteLight() {
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};
  return light;
}

// Would carry the quad to (100, 85) if the world transform applied to it; vertices already in
// screen coordinates ignore it.
void MoveWorld(IDirect3DDevice9* device) {
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, 30, 5, 0);
  device->SetTransform(D3DTS_WORLD, &moved);
}
// Starts from the baseline light so that only its diffuse colour differs, which halves the lit
// quad's brightness.
void DimLight(IDirect3DDevice9* device) {
  D3DLIGHT9 light = WhiteLight();
  light.Diffuse = {0.5f, 0.5f, 0.5f, 1};
  device->SetLight(0, &light);
}
void DimMaterial(IDirect3DDevice9* device) {
  D3DMATERIAL9 material{};
  material.Diffuse = {0.5f, 0.5f, 0.5f, 1};
  device->SetMaterial(&material);
}
// The blend factors are already set in every frame, so this switch alone changes the pixels: red
// at alpha 0x80 over the grey clear gives about (192, 64, 64) instead of (255, 0, 0).
void TurnOnBlending(IDirect3DDevice9* device) {
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
}

class DrawDamageTest : public DeviceTest {};

TEST_F(DrawDamageTest, AStillDrawIsDamagedOnlyByStatesThatDecideItsPixels) {
  constexpr UINT kW = 256, kH = 192;
  // Replaces the fixture's 64 × 48 device, which is smaller than one 64-pixel square. At 256 × 192
  // there are 4 × 3 squares, and the quad touches just one.
  CreateDevice(kW, kH, FALSE);
  const Case cases[] = {
      {"screen vertices, the world transform moved", true, MoveWorld, false},
      {"screen vertices, the light dimmed", true, DimLight, false},
      {"screen vertices, the material dimmed", true, DimMaterial, false},
      {"screen vertices, blending turned on", true, TurnOnBlending, true},
      {"lit vertices, the light dimmed", false, DimLight, true},
      {"lit vertices, the material dimmed", false, DimMaterial, true},
  };
  const ScreenVertex screenQuad[4] = {{70, 100, 0, 1, 0x80FF0000, 0, 1},
                                      {70, 80, 0, 1, 0x80FF0000, 0, 0},
                                      {120, 100, 0, 1, 0x80FF0000, 1, 1},
                                      {120, 80, 0, 1, 0x80FF0000, 1, 0}};
  const LitVertex litQuad[4] = {{70, 100, 0.5f, 0, 0, -1, 0xFFFFFFFF},
                                {70, 80, 0.5f, 0, 0, -1, 0xFFFFFFFF},
                                {120, 100, 0.5f, 0, 0, -1, 0xFFFFFFFF},
                                {120, 80, 0.5f, 0, 0, -1, 0xFFFFFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each frame starts from the same state; the change comes after the
    // clear, before the quad.
    auto draw = [&](bool changed) {
      D3DXMATRIX identity, projection;
      D3DXMatrixIdentity(&identity);
      // Bottom is kH and top is 0, so one unit is one pixel and y runs downwards. The lit quad's
      // coordinates thus land on the same pixels as the screen quad's.
      D3DXMatrixOrthoOffCenterLH(&projection, 0, kW, kH, 0, 0, 1);
      device_->SetTransform(D3DTS_WORLD, &identity);
      device_->SetTransform(D3DTS_VIEW, &identity);
      device_->SetTransform(D3DTS_PROJECTION, &projection);
      const D3DLIGHT9 light = WhiteLight();
      device_->SetLight(0, &light);
      device_->LightEnable(0, TRUE);
      D3DMATERIAL9 material{};
      material.Diffuse = {1, 1, 1, 1};
      device_->SetMaterial(&material);
      device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
      device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
      // With vertex colours in use, the diffuse colour would come from the white vertices and
      // dimming the material would change nothing.
      device_->SetRenderState(D3DRS_COLORVERTEX, FALSE);  // lit by the material
      device_->SetTexture(0, nullptr);
      device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
      device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
      device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
      if (changed) c.change(device_.Get());
      if (c.screenVertices) {
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, screenQuad, sizeof(ScreenVertex));
      } else {
        device_->SetRenderState(D3DRS_LIGHTING, TRUE);
        device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
        device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, litQuad, sizeof(LitVertex));
      }
    };
    // Issues the frame twice with the same argument, once between the probe calls and once for the
    // presented picture. Both passes must make the same calls, which holds because draw sets its
    // states afresh each time.
    auto tracked = [&](bool changed) {
      device_->BeginDamageProbe();
      draw(changed);
      device_->EndDamageProbe();
      draw(changed);
      device_->Present(nullptr, nullptr, 0, nullptr);
    };
    device_->SetDamageTracking(true);
    tracked(false);
    tracked(true);
    const std::vector<RECT> damage = device_->DamageRects();
    bool damaged = false;
    for (const RECT& r : damage) {
      // One rectangle must contain the whole square; several that only cover it together do not
      // count.
      damaged |= r.left <= kQuadSquare.left && r.top <= kQuadSquare.top && r.right >= kQuadSquare.right &&
                 r.bottom >= kQuadSquare.bottom;
    }
    EXPECT_EQ(damaged, c.damaged);
    if (!c.damaged) {
      // An empty list of rectangles also leaves damaged false, so the share shows separately that
      // less than the whole frame was drawn.
      EXPECT_LT(device_->LastDamageShare(), 1.0) << "the frame is drawn whole";
    }
    // Read before the redraw below overwrites the back buffer. The comparison is exact, with no
    // tolerance, because both pictures come from the same calls.
    const std::vector<D3DCOLOR> partly = ReadBack();
    device_->SetDamageTracking(false);
    draw(true);
    EXPECT_TRUE(partly == ReadBack()) << "the frame drawn in part differs from the frame drawn whole";
  }
}

}  // namespace
}  // namespace gd
