/*
 * Builds and draws a rippling mirror image and two colour quads over the plain layer's picture. A
 * loaded picture feeds the rest: a square filtered copy becomes the reflection, and its size
 * places the lake and both quads in picture pixels. Positions, bump coordinates, colour and alpha
 * are written by separate steps that leave each other's fields alone. Update turns the bump
 * matrix, and drawing hands it to the first texture stage, which shifts where the second reads the
 * reflection. The buffers have to be created before the placing and colouring steps, since those
 * skip a missing buffer.
 */
#include "layers/FakeLake2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/renderer/CurrentDevice.h"
#include "platform/renderer/D3DXTexture.h"

namespace gd {

GD_STORED_FIELDS(FakeLake2D);

namespace {

// The order of the vertex fields is fixed by these formats: coordinate set 0 is the bump map's,
// set 1 the reflection's.
constexpr DWORD kLakeFvf = D3DFVF_XYZ | D3DFVF_TEX2;
constexpr DWORD kTintFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// An opacity as an alpha byte, truncated.
uint32_t AlphaByte(float opacity) {
  // Clamping comes after the conversion, so an opacity of 1.2 gives 306 and then 255, and a
  // negative one gives 0.
  return static_cast<uint32_t>(std::clamp(static_cast<int32_t>(opacity * 255.0f), 0, 255));
}

// `count` must not exceed the vertices the buffer was created with, as the copy has no other
// bound.
template <class Vertex>
std::vector<Vertex> ReadBuffer(IDirect3DVertexBuffer9* buffer, size_t count) {
  std::vector<Vertex> out;
  void* data = nullptr;
  if (!buffer || FAILED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY))) return out;
  // Copied before Unlock, because the locked pointer is not valid afterwards.
  out.assign(static_cast<Vertex*>(data), static_cast<Vertex*>(data) + count);
  buffer->Unlock();
  return out;
}

// Edits a buffer's vertices in place; a buffer that does not lock keeps them.
template <class Vertex, class Edit>
void EditBuffer(IDirect3DVertexBuffer9* buffer, Edit edit) {
  void* data = nullptr;
  if (!buffer || FAILED(buffer->Lock(0, 0, &data, 0))) return;
  edit(static_cast<Vertex*>(data));
  buffer->Unlock();
}

}  // namespace

// Corners 0 and 2 are the bottom edge, 1 and 3 the top. With x = 0.25 and h = 800 the top edge
// moves to y = 600 with v = 0.75, while the bottom stays at 800 with v = 0.5. Going down the lake
// therefore reads the picture upwards from the horizon, which turns it over.
QuadCorners SplitReflection(float x, QuadCorners quad) {
  const float h = quad.corner[0].y;
  for (int i : {1, 3}) {
    quad.corner[static_cast<size_t>(i)].y = (1 - x) * h;
    quad.corner[static_cast<size_t>(i)].v = 1 - x;
  }
  for (int i : {0, 2}) quad.corner[static_cast<size_t>(i)].v = 1 - 2 * x;
  return quad;
}

FakeLake2D::FakeLake2D() {
  speed_.SetScaling(0.02f, 0);
  speed_.Set(50);
  bumpTiling_.SetScaling(0.01f, 0);
  bumpTiling_.Set(100);
  horizon_.SetScaling(-0.005f, 0.5f);
  horizon_.Set(25);
  generatorScale_.SetScaling(0.01f, 0);
  generatorScale_.Set(100);
  tintStrength_.SetScaling(0.008f, 0);
  tintStrength_.Set(31);
  tintFade_.SetScaling(0.01f, 0);
  tintFade_.Set(58);
  // A new lake names a bump map of its own.
  bumpKey_.guid = NewGuid();
  bumpKey_.flag = true;
}

FakeLake2D::~FakeLake2D() = default;

// The buffers come first, then colour and alpha, then the picture that gives the geometry its
// size. If there is no device, no buffers are created here and the edits pass over the missing
// ones.
void FakeLake2D::CreateDeviceObjects() {
  DS_2D_Light::CreateDeviceObjects();
  if (IDirect3DDevice9* device = CurrentDevice()) {
    // Six vertices, because the lake is drawn as a list of two separate triangles; the tint quads
    // are strips and need four.
    device->CreateVertexBuffer(6 * sizeof(LakeVertex), D3DUSAGE_WRITEONLY, kLakeFvf, D3DPOOL_MANAGED, lake_.Put(),
                               nullptr);
    for (auto* quad : {&tint_, &band_}) {
      device->CreateVertexBuffer(4 * sizeof(TintVertex), D3DUSAGE_WRITEONLY, kTintFvf, D3DPOOL_MANAGED, quad->Put(),
                                 nullptr);
    }
  }
  // Until placed, both quads are the water colour, fully transparent.
  PaintTints();
  for (auto* quad : {tint_.Get(), band_.Get()}) {
    EditBuffer<TintVertex>(quad, [](TintVertex* v) {
      for (int i = 0; i < 4; ++i) v[i] = {0, 0, 0, v[i].colour & 0x00FFFFFFu};
    });
  }
  SetTintAlphas();
  // The picture, its reflection texture and the lake's geometry; the
  // reflection is filtered once, here, not again below.
  ReloadPicture();
  PlaceLake();
  SetLakeTiling();
  PaintTints();
  // Dropped first, so that no earlier bump map stays when there is no current resource manager.
  bumpMap_.Reset();
  if (DS_DocResManager* manager = DS_DocResManager::Current()) bumpMap_ = manager->GetGuidTexture(bumpKey_).texture;
}

// The plain layer loads first, because both the reflection and the lake's geometry are taken from
// the loaded picture.
void FakeLake2D::ReloadPicture() {
  DS_2D_Light::ReloadPicture();
  CopyReflection();
  DS_2D_Light::SetScreenSize(ScreenWidth(), ScreenHeight());
  PlaceLake();
}

void FakeLake2D::PlaceLake() {
  const auto w = static_cast<float>(LoadedPicture().width), h = static_cast<float>(LoadedPicture().height);
  const float x = horizon_.Converted();
  const QuadCorners q = SplitReflection(x, RectangleQuad(w, h));
  const QuadCorner& bottomLeft = q.corner[0];
  const QuadCorner& topLeft = q.corner[1];
  const QuadCorner& bottomRight = q.corner[2];
  const QuadCorner& topRight = q.corner[3];
  EditBuffer<LakeVertex>(lake_.Get(), [&](LakeVertex* v) {
    // Two triangles sharing the diagonal from top left to bottom right. SetLakeTiling lists its
    // coordinates in this same vertex order, so the two tables must change together.
    const QuadCorner* order[6] = {&topLeft, &bottomLeft, &bottomRight, &topLeft, &bottomRight, &topRight};
    for (size_t i = 0; i < 6; ++i) {
      v[i].x = order[i]->x, v[i].y = order[i]->y, v[i].z = 0;
      v[i].u = order[i]->u, v[i].v = order[i]->v;
    }
  });
  EditBuffer<TintVertex>(tint_.Get(), [&](TintVertex* v) {
    for (size_t i = 0; i < 4; ++i) v[i].x = q.corner[i].x, v[i].y = q.corner[i].y, v[i].z = 0;
  });
  // The band's height scales with the lake's; a lake of no height has none.
  const float lakeHeight = bottomLeft.y - topLeft.y;
  // For h = 800, x = 0.25 and a band height of 7, the lake is 200 high and 200 / 800 * 7 / 0.25
  // gives 7 picture pixels. The test on x and h keeps both divisions away from zero.
  const double band = x > 0 && h > 0 ? static_cast<double>(lakeHeight) / h * bandHeight_.Value() / x : 0.0;
  const auto a = static_cast<float>(std::isfinite(band) ? std::trunc(band) : 0.0);
  // The negative height turns the rectangle upwards from the horizon: corners 1 and 3 lie on the
  // line and corners 0 and 2 above it. With the horizon at 600 and a band of 7, the upper edge is
  // at 593.
  const QuadCorners b = TranslateQuad(RectangleQuad(std::trunc(bottomRight.x - bottomLeft.x), -a), topLeft.x, topLeft.y);
  EditBuffer<TintVertex>(band_.Get(), [&](TintVertex* v) {
    for (size_t i = 0; i < 4; ++i) v[i].x = b.corner[i].x, v[i].y = b.corner[i].y, v[i].z = 0;
  });
}

// Writes the bump coordinates alone; PlaceLake writes the other fields, so either can run again
// without the other.
void FakeLake2D::SetLakeTiling() {
  const float s = bumpTiling_.Converted();
  EditBuffer<LakeVertex>(lake_.Get(), [&](LakeVertex* v) {
    const float coordinates[6][2] = {{0.01f, 0.01f}, {0.01f, s}, {s, s}, {0.01f, 0.01f}, {s, s}, {s, 0.01f}};
    for (size_t i = 0; i < 6; ++i) v[i].bumpU = coordinates[i][0], v[i].bumpV = coordinates[i][1];
  });
}

void FakeLake2D::SetTintAlphas() {
  const float a = tintStrength_.Converted();
  // The opacity at the horizon, shared by the tint and the band so that they meet without a step.
  // A strength of 0.25 and a fade of 0.6 give 0.1 here, hence alpha bytes 63 at the bottom and 25
  // at the horizon.
  const float b = a * (1 - tintFade_.Converted());
  auto setAlpha = [](TintVertex& v, float opacity) { v.colour = (v.colour & 0x00FFFFFFu) | AlphaByte(opacity) << 24; };
  // Strongest at the bottom edge (corners 0 and 2), weaker at the horizon.
  EditBuffer<TintVertex>(tint_.Get(), [&](TintVertex* v) {
    setAlpha(v[0], a), setAlpha(v[2], a), setAlpha(v[1], b), setAlpha(v[3], b);
  });
  // The band: clear at its upper edge (corners 0 and 2), as the tint on the horizon.
  EditBuffer<TintVertex>(band_.Get(), [&](TintVertex* v) {
    setAlpha(v[0], 0), setAlpha(v[2], 0), setAlpha(v[1], b), setAlpha(v[3], b);
  });
}

void FakeLake2D::PaintTints() {
  const uint32_t c = waterColour_.Value();
  // Swaps red and blue, since the setting has red in its low byte and a vertex colour has blue
  // there: 0x408000 becomes 0x008040.
  const uint32_t rgb = (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
  for (auto* quad : {tint_.Get(), band_.Get()}) {
    EditBuffer<TintVertex>(quad, [&](TintVertex* v) {
      // The alpha byte is kept, so repainting does not undo SetTintAlphas.
      for (int i = 0; i < 4; ++i) v[i].colour = (v[i].colour & 0xFF000000u) | rgb;
    });
  }
}

void FakeLake2D::CopyReflection() {
  // Released first and set again only after every level is filled, so a failure on the way leaves
  // no reflection rather than a partial one.
  reflection_.Reset();
  IDirect3DDevice9* device = CurrentDevice();
  const ComPtr<IDirect3DTexture9>& picture = LoadedPicture().texture;
  if (!device || !picture) return;
  // The clamp bounds the shift for any stored value: 0 gives 128 texels a side, 1 gives 256, and 5
  // or more gives 4096.
  const UINT n = 128u << std::clamp(reflectionSize_.Value(), 0, kMaxReflectionSize);
  ComPtr<IDirect3DTexture9> texture;
  // A level count of 0 asks for the full chain down to a single texel.
  if (FAILED(D3DXCreateTexture(device, n, n, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, texture.Put()))) return;
  ComPtr<IDirect3DSurface9> from;
  if (FAILED(picture->GetSurfaceLevel(0, from.Put()))) return;
  // The first level is filtered from the picture; the lake samples it alone
  // (no mip filter), so each smaller level is filtered from the one above,
  // a quarter of its size, rather than from the whole picture again.
  for (DWORD level = 0; level < texture->GetLevelCount(); ++level) {
    ComPtr<IDirect3DSurface9> into;
    if (FAILED(texture->GetSurfaceLevel(level, into.Put())) ||
        FAILED(D3DXLoadSurfaceFromSurface(into.Get(), nullptr, nullptr, from.Get(), nullptr, nullptr,
                                          D3DX_FILTER_TRIANGLE, 0))) {
      return;
    }
    // The level just filled becomes the source of the next one.
    from = into;
  }
  reflection_ = texture;
}

// Stage 0 reads the bump map and offsets the coordinates of stage 1, which outputs the
// reflection's colour alone. Both the reset and every lake drawing use it.
void FakeLake2D::SetupLakeStages() const {
  IDirect3DDevice9* device = CurrentDevice();
  if (!device) return;
  device->SetTexture(0, bumpMap_.Get());
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  const D3DTEXTURESTAGESTATETYPE entries[4] = {D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01, D3DTSS_BUMPENVMAT10,
                                               D3DTSS_BUMPENVMAT11};
  for (size_t i = 0; i < 4; ++i) {
    DWORD bits;
    // Stage states are passed as DWORDs, so the float's bits are copied unchanged; a numeric
    // conversion would turn 0.04 into 0.
    std::memcpy(&bits, &bump_[i], sizeof bits);
    device->SetTextureStageState(0, entries[i], bits);
  }
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTexture(1, reflection_.Get());
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
}

void FakeLake2D::ResetDeviceObjects() {
  // The plain layer's states, the document's reset and the targets first.
  DS_2D_Light::ResetDeviceObjects();
  IDirect3DDevice9* device = CurrentDevice();
  if (!device) return;
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
  device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
  device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  for (DWORD sampler : {0u, 1u}) {
    device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    // SetupLakeStages below switches sampler 0 to clamping and leaves sampler 1 mirrored, so
    // reflection coordinates pushed outside 0 to 1 fold back into the texture.
    device->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    device->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  }
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  SetupLakeStages();
  // Replaces the bump operation just set on stage 0 with texture times diffuse, which is why
  // DrawBackground sets the lake's stages again before drawing it.
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
}

void FakeLake2D::Update(float time) {
  DS_2D_Light::Update(time);
  speed_.Advance(time);
  // The angle is 4.5 times the speed clock's position, so one full turn takes an advance of about
  // 1.4.
  const float a = static_cast<float>(speed_.Position() * 0.5) * 9;
  const double scale = 0.04f;
  // A rotation scaled by 0.04: the direction of the displacement turns while its length stays the
  // same. At angle 0 the matrix is 0.04, 0, 0, 0.04; a quarter turn later it is about 0, -0.04,
  // 0.04, 0.
  bump_[0] = static_cast<float>(std::cos(a) * scale);
  bump_[1] = static_cast<float>(std::sin(a) * -scale);
  bump_[2] = static_cast<float>(std::sin(a) * scale);
  bump_[3] = static_cast<float>(std::cos(a) * scale);
}

// Expects stage 0 to select its first colour argument and stage 1 to be off, as DrawBackground
// arranges. The arguments are put back to the texture afterwards, but blending stays on.
void FakeLake2D::DrawTintQuad(IDirect3DVertexBuffer9* quad) const {
  IDirect3DDevice9* device = CurrentDevice();
  if (!device || !quad) return;
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device->SetVertexShader(nullptr);
  device->SetFVF(kTintFvf);
  device->SetStreamSource(0, quad, 0, sizeof(TintVertex));
  // The corner order, bottom left, top left, bottom right, top right, already forms a strip of two
  // triangles.
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

// Goes from back to front: the picture, the lake over its lower part, then the colour quads, which
// blend with what is already drawn.
void FakeLake2D::DrawBackground() {
  IDirect3DDevice9* device = CurrentDevice();
  if (!device) return;
  device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  // The picture is drawn through the first stage alone; the reset leaves the
  // reflection set up on the second.
  device->SetTexture(1, nullptr);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  DS_2D_Light::DrawBackground();
  device->SetStreamSource(0, lake_.Get(), 0, sizeof(LakeVertex));
  SetupLakeStages();
  device->SetVertexShader(nullptr);
  device->SetFVF(kLakeFvf);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
  device->SetTexture(1, nullptr);
  // With the first argument alone selected, the quads show their vertex colour without the bump
  // map.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  DrawTintQuad(tint_.Get());
  DrawTintQuad(band_.Get());
}

// The counts here match the sizes given in CreateDeviceObjects and have to follow any change
// there.
std::vector<LakeVertex> FakeLake2D::LakeVertices() const { return ReadBuffer<LakeVertex>(lake_.Get(), 6); }
std::vector<TintVertex> FakeLake2D::TintVertices() const { return ReadBuffer<TintVertex>(tint_.Get(), 4); }
std::vector<TintVertex> FakeLake2D::BandVertices() const { return ReadBuffer<TintVertex>(band_.Get(), 4); }

}  // namespace gd
