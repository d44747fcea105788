/*
 * Draws one slide: the background picture as a textured strip, then the runtime objects over it,
 * through fixed-function device state that the draw methods share and partly hand on to each
 * other. CreateDeviceObjects loads the picture, ResetDeviceObjects sets the base state and records
 * the target size, and SetScreenSize places the picture, so it needs the picture's size first.
 * When objects read the image so far, BeginTargets redirects drawing into a texture, DrawObjects
 * alternates between two textures, and EndTargets returns to the saved screen target. Textures
 * made as render targets have to be released before a device reset, which LoseDeviceObjects does.
 */
#include "runtime/Layer.h"

#include "document/ResourceManager.h"
#include "platform/renderer/CurrentDevice.h"

namespace gd {
namespace {

// A vertex of the background quad: position and one texture coordinate.
struct QuadVertex {
  // Five floats, 20 bytes, in the order kQuadFvf declares. The draws pass sizeof(QuadVertex) as
  // the stride, so the struct and the format must change together.
  float x, y, z, u, v;
};
constexpr DWORD kQuadFvf = D3DFVF_XYZ | D3DFVF_TEX1;

// Looked up again on each call and possibly null, so callers test it before use.
IDirect3DDevice9* Device() { return CurrentDevice(); }

}  // namespace

// ---------------------------------------------------------------------------
// LayerTargets

void LayerTargets::CreateTargets(UINT width, UINT height) {
  // Each texture is made when a frame first draws into it: most slides never
  // do, most of the rest draw into one only, and a screen-sized texture is
  // megabytes.
  width_ = width, height_ = height;
  // Textures of the former size must go, because MakeTexture keeps a texture that already exists
  // and would not notice the new size.
  ReleaseTargets();
}

// With no device, a zero size or a failed creation the slot stays empty and current_ becomes null;
// the callers then leave the render target as it is.
void LayerTargets::MakeTexture(int index) {
  auto& texture = texture_[static_cast<size_t>(index)];
  IDirect3DDevice9* device = Device();
  if (!texture && device && width_ != 0 && height_ != 0) {
    device->CreateTexture(width_, height_, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                          texture.Put(), nullptr);
  }
  current_ = texture;
}

void LayerTargets::BeginTargetPass() {
  // Every frame starts on the first texture: a frame draws the same into
  // the same textures however often it is drawn (a frame with damage
  // tracking is drawn twice).
  index_ = 0;
  MakeTexture(index_);
  IDirect3DDevice9* device = Device();
  // Leaving before anything is saved keeps savedTarget_ empty, and EndTargetPass takes that as a
  // sign that there is nothing to restore.
  if (!device || !current_) return;
  device->GetRenderTarget(0, savedTarget_.Put());
  device->GetDepthStencilSurface(savedDepth_.Put());
  ComPtr<IDirect3DSurface9> surface;
  current_->GetSurfaceLevel(0, surface.Put());
  device->SetRenderTarget(0, surface.Get());
  device->SetDepthStencilSurface(nullptr);
}

// After BeginTargetPass the index is 0: the first swap draws on into texture 1 and answers texture
// 0, the second goes back to texture 0 and answers texture 1. An answered image therefore lasts
// until the next swap, which clears it.
IDirect3DTexture9* LayerTargets::SwapTargets() {
  index_ = (index_ + 1) % 2;
  MakeTexture(index_);
  IDirect3DDevice9* device = Device();
  if (device && current_) {
    ComPtr<IDirect3DSurface9> surface;
    current_->GetSurfaceLevel(0, surface.Put());
    device->SetRenderTarget(0, surface.Get());
    // Colour alone is cleared, since BeginTargetPass unbound the depth surface and a depth clear
    // without one fails.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  }
  return texture_[static_cast<size_t>(1 - index_)].Get();
}

// Dropping the saved surfaces makes a second call do nothing. current_ is left alone, so the
// finished image can still be read through Current().
void LayerTargets::EndTargetPass(bool clear) {
  IDirect3DDevice9* device = Device();
  if (!device || !savedTarget_) return;
  device->SetRenderTarget(0, savedTarget_.Get());
  device->SetDepthStencilSurface(savedDepth_.Get());
  savedTarget_.Reset();
  savedDepth_.Reset();
  // This comes after the restore so that it clears the screen and its depth buffer, not the image
  // just finished.
  if (clear) device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
}

void LayerTargets::ReleaseTargets() {
  current_.Reset();
  for (auto& texture : texture_) texture.Reset();
}

// ---------------------------------------------------------------------------
// DS_2D_Light

DS_2D_Light::DS_2D_Light() : picture_(ds_string(kLibrary), kDefaultPicture) {
  // A change notice from the picture link runs ReloadPicture, which loads the picture and places
  // it again.
  listeners_.BindNotify(picture_, &DS_2D_Light::ReloadPicture);
}

DS_2D_Light::~DS_2D_Light() = default;

void DS_2D_Light::CreateDeviceObjects() {
  IDirect3DDevice9* device = Device();
  if (device) {
    // The managed pool survives a device reset, so the buffer is made once here and not in
    // ResetDeviceObjects.
    device->CreateVertexBuffer(4 * sizeof(QuadVertex), D3DUSAGE_WRITEONLY, kQuadFvf, D3DPOOL_MANAGED,
                               backgroundQuad_.vertices.Put(), nullptr);
    backgroundQuad_.primitiveType = D3DPT_TRIANGLESTRIP;
    backgroundQuad_.primitiveCount = 2;
  }
  // Must follow the buffer's creation, because loading also writes the picture's corners into it.
  LoadPicture();
  Context().CreateBars();
}

// Starts from an empty picture, so without a resource manager the size is 0 by 0 and there is no
// texture. An entry without frames still gives its size, but DrawBackground then draws nothing.
// Placing the picture is left to SetScreenSize.
void DS_2D_Light::LoadPicture() {
  loaded_ = LayerPicture{};
  if (DS_DocResManager* manager = DS_DocResManager::Current()) {
    const ImageEntry& entry = manager->GetImage(picture_.Key());
    if (!entry.frames.empty()) loaded_.texture = entry.frames.front().texture;
    loaded_.width = static_cast<int32_t>(entry.width);
    loaded_.height = static_cast<int32_t>(entry.height);
    loaded_.aspect = entry.aspect;
  }
  backgroundQuad_.texture = loaded_.texture;
  // Corners in picture pixels, texture v growing downwards.
  QuadVertex* v = nullptr;
  if (backgroundQuad_.vertices && SUCCEEDED(backgroundQuad_.vertices->Lock(0, 0, reinterpret_cast<void**>(&v), 0))) {
    const auto w = static_cast<float>(loaded_.width), h = static_cast<float>(loaded_.height);
    // Strip order: bottom left, top left, bottom right, top right. For a picture of 800 by 600 the
    // first corner is (0, 600) with texture coordinate (0, 1).
    v[0] = {0, h, 0, 0, 1};
    v[1] = {0, 0, 0, 0, 0};
    v[2] = {w, h, 0, 1, 1};
    v[3] = {w, 0, 0, 1, 0};
    backgroundQuad_.vertices->Unlock();
  }
}

void DS_2D_Light::ResetDeviceObjects() {
  IDirect3DDevice9* device = Device();
  if (!device) return;
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  // Coordinates outside 0 to 1 read the picture reflected at its edge: 1.25 samples the same place
  // as 0.75.
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  // The last value set for a state holds, so stage 0 starts out showing the texture's colour
  // alone, with the vertex colour ready as second argument for draws that switch to MODULATE.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  if (DS_DocResManager* manager = DS_DocResManager::Current()) manager->OnDeviceReset();
  const D3DSURFACE_DESC desc = GetBackBufferDesc();
  targets_.CreateTargets(desc.Width, desc.Height);
}

void DS_2D_Light::LoseDeviceObjects() {
  targets_.ReleaseTargets();
  // This may still hold one of the target textures from DrawObjects, and a single remaining
  // reference to a default-pool texture makes the device reset fail.
  sceneTexture_.Reset();
  if (DS_DocResManager* manager = DS_DocResManager::Current()) manager->OnDeviceLost();
}

void DS_2D_Light::FinishFrame() { Context().DrawBars(); }

void DS_2D_Light::DrawBackground() {
  IDirect3DDevice9* device = Device();
  if (!device) return;
  // Without a picture the frame stays black from the screen's clear. With
  // one, the picture (and the Fit position's bars) covers every pixel, so
  // the screen is not cleared again before it.
  if (!backgroundQuad_.texture) return;
  // The texture is known to exist here, so for the plain layer this depends on the camera's scale
  // alone; variants can answer CoversScreen differently.
  if (!CoversScreen()) device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FFFF00, 1.0f, 0);
  Context().ApplyTransforms();
  Context().SetObjectWorld(backgroundQuad_.current);
  device->SetTexture(0, backgroundQuad_.texture.Get());
  device->SetVertexShader(nullptr);
  device->SetFVF(kQuadFvf);
  device->SetStreamSource(0, backgroundQuad_.vertices.Get(), 0, sizeof(QuadVertex));
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

void DS_2D_Light::Update(float time) { camera_.Update(time); }

bool DS_2D_Light::MayChange() const {
  return camera_.IsEnabled();
}

// Both axes count: scales of 1.2 and 1.0 cover the screen, 1.2 and 0.9 do not. Without a picture
// the answer is false.
bool DS_2D_Light::CoversScreen() const {
  // Zoomed out below 1 the camera would show beyond the picture's edges.
  return backgroundQuad_.texture && Context().Camera()._11 >= 1.0f && Context().Camera()._22 >= 1.0f;
}

// Publishes the placement to the shared scene geometry as well as to the context. The scales
// convert screen units to back buffer pixels: a screen width of 1920 on a back buffer 960 wide
// gives 0.5. Both sizes must be nonzero, as they are divisors.
void DS_2D_Light::SetScreenSize(int32_t width, int32_t height) {
  screenWidth_ = width, screenHeight_ = height;
  Context().PlacePicture(width, height, loaded_.width, loaded_.height, Context().Mode());
  SceneGeometry& geometry = Geometry();
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  geometry.pictureQuad = ScaleQuadToBackBuffer(
      FitPictureQuad(static_cast<uint32_t>(loaded_.width), static_cast<uint32_t>(loaded_.height), w, h), w, h);
  const D3DSURFACE_DESC desc = GetBackBufferDesc();
  geometry.scaleX = static_cast<float>(desc.Width) / w;
  geometry.scaleY = static_cast<float>(desc.Height) / h;
  geometry.pictureWidth = loaded_.width;
  geometry.pictureHeight = loaded_.height;
}

void DS_2D_Light::SetPicturePosition(PicturePosition mode) {
  // Also replaces the mode BeginTargets saved, so a change made during a target pass is the one
  // EndTargets puts back.
  savedPosition_ = mode;
  Context().PlacePicture(screenWidth_, screenHeight_, loaded_.width, loaded_.height, mode);
  SetScreenSize(screenWidth_, screenHeight_);
}

void DS_2D_Light::ReloadPicture() {
  LoadPicture();
  // Until the first SetScreenSize both sizes are 0 and would be divided by; the picture is then
  // just loaded, and that first call places it.
  if (screenWidth_ > 0 && screenHeight_ > 0) SetScreenSize(screenWidth_, screenHeight_);
}

// The quad's vertices must have the QuadVertex layout. ApplyTransforms is not called here, so the
// transforms applied earlier stay in use.
void DS_2D_Light::DrawWithEffect(const DS_Frame& quad, ID3DXEffect* effect) {
  IDirect3DDevice9* device = Device();
  if (!device || !effect) return;
  Context().SetObjectWorld(quad.current);
  device->SetVertexShader(nullptr);
  device->SetFVF(kQuadFvf);
  device->SetStreamSource(0, quad.vertices.Get(), 0, sizeof(QuadVertex));
  UINT passes = 0;
  // Begin fills in the pass count. When it fails there is no open effect, so End must not be
  // called either.
  if (FAILED(effect->Begin(&passes, 0))) return;
  for (UINT i = 0; i < passes; ++i) {
    effect->BeginPass(i);
    device->DrawPrimitive(quad.primitiveType, 0, quad.primitiveCount);
    effect->EndPass();
  }
  effect->End();
}

void DS_2D_Light::DrawSpriteStream(const SpriteStream& stream) {
  IDirect3DDevice9* device = Device();
  if (!device || !stream.texture || !stream.vertices || !stream.indices || stream.triangleCount == 0) return;
  Context().ApplyTransforms();
  Context().SetObjectWorld(stream.world);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  // With an overlay the first pass always blends normally; the overlay pass
  // adds when the stream is additive.
  const bool additive = stream.blend != 0;
  // An additive stream with blend 1 and no overlay adds in its single pass; with an overlay its
  // first pass blends normally and the second adds.
  device->SetRenderState(D3DRS_DESTBLEND, stream.overlay || !additive ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
  device->SetTexture(0, stream.texture);
  device->SetIndices(stream.indices);
  device->SetVertexShader(nullptr);
  device->SetFVF(DX_V::kFvf);
  device->SetStreamSource(0, stream.vertices, 0, sizeof(DX_V::PCT));
  // Indices count from the start of the buffer and must stay below vertexCount. Ten quads, for
  // example, are 40 vertices and 20 triangles.
  device->DrawIndexedPrimitive(stream.primitiveType, 0, 0, stream.vertexCount, 0, stream.triangleCount);
  if (stream.overlay) {
    // The overlay keeps its own colour, untinted by the vertices, while its alpha is still
    // multiplied by the vertex alpha, so it fades together with the sprite.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTexture(0, stream.overlay);
    if (stream.blend == 1) device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->DrawIndexedPrimitive(stream.primitiveType, 0, 0, stream.vertexCount, 0, stream.triangleCount);
  }
  // Both operations stay MODULATE: layers that draw their own textured
  // quads with vertex alpha (the falling code's glyphs) rely on it.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  // In stage 0 CURRENT means the vertex colour, so later draws that modulate alpha still get the
  // vertex alpha.
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
}

void DS_2D_Light::DrawColourQuad(const ScreenQuad& quad) {
  IDirect3DDevice9* device = Device();
  if (!device || !quad.buffer) return;
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  // The quad's alpha is its vertex alpha alone, whatever alpha operation the
  // objects before it left (modulating would square the fade's level); that
  // operation is theirs and stays for the next frame.
  DWORD alphaOp = D3DTOP_SELECTARG1;
  device->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOp);
  // With both alpha inputs taken from the vertex, a modulate left from before would turn a level
  // of 0.5 into 0.25.
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetVertexShader(nullptr);
  device->SetFVF(kColourVertexFvf);
  device->SetStreamSource(0, quad.buffer.Get(), 0, sizeof(ColourVertex));
  device->DrawPrimitive(quad.type, 0, quad.count);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
  // DrawBackground does not set these arguments itself; left on the vertex colour they would keep
  // its texture from showing.
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

void DS_2D_Light::DrawTexturedQuad(const ScreenQuad& quad) {
  IDirect3DDevice9* device = Device();
  if (!device || !quad.buffer) return;
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTexture(0, quad.texture.Get());
  device->SetVertexShader(nullptr);
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  // 28 bytes: 16 for the transformed position, 4 for the colour and 8 for the texture coordinates.
  // Such positions are already in target pixels, so neither camera nor world transform applies.
  device->SetStreamSource(0, quad.buffer.Get(), 0, 28);
  device->DrawPrimitive(quad.type, 0, quad.count);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
}

void DS_2D_Light::BeginTargets() {
  // Read before PlacePicture below puts another mode in its place. EndTargets needs this value, so
  // the two calls belong together.
  savedPosition_ = Context().Mode();
  targets_.BeginTargetPass();
  Context().PlacePicture(screenWidth_, screenHeight_, loaded_.width, loaded_.height, StretchNoCamera);
}

LayerTargets& DS_2D_Light::EndTargets(bool clear) {
  Context().PlacePicture(screenWidth_, screenHeight_, loaded_.width, loaded_.height, savedPosition_);
  targets_.EndTargetPass(clear);
  return targets_;
}

// `targetsNeeded` must match the number of objects that need a target, and BeginTargets must have
// run if there are some. With two, the first gets texture 0 and draws into texture 1; the second
// gets texture 1 and draws to the screen. Too high a count would leave the last image in a
// texture.
void DS_2D_Light::DrawObjects(const std::vector<Counted<DS_ABObj>>& objects, int targetsNeeded) {
  sceneTexture_ = loaded_.texture;
  // Can hold for the first object drawn at most, since each pass of the loop ends by setting it to
  // false.
  imageIsPicture_ = BackgroundIsPicture() && backgroundQuad_.texture;
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    DS_ABObj& object = **it;
    if (object.NeedsOwnTarget()) {
      --targetsNeeded;
      IDirect3DTexture9* image = targetsNeeded > 0 ? targets_.SwapTargets() : EndTargets(false).Current();
      sceneTexture_ = ComPtr<IDirect3DTexture9>::Share(image);
      imageIsPicture_ = false;  // the next target starts black
    }
    object.Draw(*this);
    // The image so far is lent to one object only; an object that needs no target of its own finds
    // the plain picture here.
    sceneTexture_ = loaded_.texture;
    imageIsPicture_ = false;
  }
  imageIsPicture_ = false;
}

}  // namespace gd
