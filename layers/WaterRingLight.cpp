/*
 * Feeds the stored wave, drop and highlight settings to a WaterSurface and draws it from straight
 * above with fixed-function lighting. Update starts drops on a timer and steps the waves;
 * DrawWaterWith then draws the grid textured with the picture, from DrawBackground, or with the
 * finished slide, from FinishFrame when the overlay value is 1. ResetDeviceObjects leaves lighting
 * on and the texture stages off, so the draw services adjust those states around the plain layer's
 * drawing. The grid is 30 units deep for any picture, and SetScreenSize fits the projection to
 * that.
 */
#include "layers/WaterRingLight.h"

#include "platform/renderer/CurrentDevice.h"

namespace gd {

GD_STORED_FIELDS(DS_WaterRingLight);

namespace {

D3DXMATRIX IdentityMatrix() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

}  // namespace

DS_WaterRingLight::DS_WaterRingLight()
    : world_(IdentityMatrix()), view_(IdentityMatrix()), pose_(IdentityMatrix()), projection_(IdentityMatrix()) {
  // At a scale of 1/60 a drop rate of 30 converts to 0.5, so Update lets a drop fall once more
  // than 2 units of time have passed. Likewise 90 gives a specular of 0.9 and 50 a shininess of
  // 40.
  dropRate_.SetScaling(0.016666668f, 0);
  dropRate_.Set(30);
  specular_.SetScaling(0.01f, 0);
  specular_.Set(90);
  shininess_.SetScaling(0.8f, 0);
  shininess_.Set(50);
}

DS_WaterRingLight::~DS_WaterRingLight() = default;

float DS_WaterRingLight::PictureAspect() const {
  // A missing picture is taken as square.
  const float aspect = LoadedPicture().aspect;
  // The callers use this as height over width and divide by it, so it must stay above zero. A 4:3
  // picture has 0.75, which makes the water 30 / 0.75 = 40 units wide.
  return aspect > 0 ? aspect : 1.0f;
}

void DS_WaterRingLight::CreateDeviceObjects() {
  DS_2D_Light::CreateDeviceObjects();
  RefractionTable();
  // Looking straight down at the water from the eye.
  D3DXMatrixRotationX(&pose_, -1.5707964f);
  // The eye's place goes straight into the translation row, and the inverse of the pose is the
  // view matrix.
  pose_._41 = 0, pose_._42 = kEyeHeight, pose_._43 = 0;
  D3DXMatrixInverse(&view_, nullptr, &pose_);
  // The water's numbers are taken from the stored values only here, and before SetupGrid, whose
  // first drop uses dropSize. The defaults give a velocity factor of 1, a drop size of 50 × 0.01 ×
  // 0.7 + 0.1 = 0.45, a damping of 0.99 and a depth of 0.2.
  water_.velocityFactor = static_cast<float>(waveSpeed_.Value()) * 0.02f + 1;
  water_.dropSize = static_cast<float>(dropStrength_.Value()) * 0.01f * 0.7f + 0.1f;
  water_.damping = Damping(damping_.Value());
  water_.depth = static_cast<float>(depth_.Value()) * 0.01f;
  SetupGrid();
  SetupMaterial();
}

void DS_WaterRingLight::SetupGrid() {
  water_.InitGrid(30 / PictureAspect(), 30, 1 + 0.01f * static_cast<float>(rowsExtra_.Value()),
                  1 + 0.01f * static_cast<float>(columnsExtra_.Value()));
  water_.Drop();
}

// The diffuse colour stays black, so the light adds nothing but the grey specular highlight to the
// texture.
void DS_WaterRingLight::SetupMaterial() const {
  IDirect3DDevice9* device = CurrentDevice();
  if (!device) return;
  D3DMATERIAL9 material{};
  material.Diffuse.a = 1.0f;
  material.Specular.r = material.Specular.g = material.Specular.b = specular_.Converted();
  material.Power = shininess_.Converted();
  device->SetMaterial(&material);
}

void DS_WaterRingLight::ResetDeviceObjects() {
  // The plain layer's states, the document's reset and the targets first;
  // the water's own states then override them.
  DS_2D_Light::ResetDeviceObjects();
  IDirect3DDevice9* device = CurrentDevice();
  if (device) {
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = lightColour_;
    light.Specular = {1, 1, 1, 0};
    light.Direction = {lightDirection_.x, lightDirection_.y, lightDirection_.z};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    SetupMaterial();
    device->SetFVF(D3DFVF_XYZ);
    device->SetTransform(D3DTS_VIEW, &view_);
    device->SetTransform(D3DTS_WORLD, &world_);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    // Both stages are left off; DrawWaterWith, DrawTexturedQuad and the overlay's DrawBackground
    // switch the first one on before they draw.
    for (DWORD stage : {0u, 1u}) {
      device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
      device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      device->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
      device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
      device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
      device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
    }
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    // Refraction can push texture coordinates outside 0..1 near the edges; mirroring continues the
    // picture there instead of showing its opposite side.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  }
  // Makes the buffers again after LoseDeviceObjects released them. The waves start over from flat
  // water and one drop.
  SetupGrid();
  SetScreenSize(waterWidth_, waterHeight_);
}

// The water's buffers are in the default pool, which Direct3D 9 requires to be released before a
// device reset.
void DS_WaterRingLight::LoseDeviceObjects() {
  DS_2D_Light::LoseDeviceObjects();
  water_.ReleaseBuffers();
}

// Keeps the size even when it is zero, then stops, as the ratio below divides by the height. The
// saved size lets SetPicturePosition and ResetDeviceObjects send the projection again.
void DS_WaterRingLight::SetScreenSize(int32_t width, int32_t height) {
  waterWidth_ = width, waterHeight_ = height;
  if (width == 0 || height == 0) return;
  DS_2D_Light::SetScreenSize(width, height);
  const float c = PictureAspect();
  const float d = static_cast<float>(width) / static_cast<float>(height);
  float e, f;
  // Compares the screen's shape with the picture's so that the whole water fits. For a 4:3 picture
  // on 1920 × 1080, d × c = 1.33, so f = 15 fills the height and e = 26.7 leaves room beside the
  // 40-unit water. On 1024 × 1280 it is 0.6, so e = 20 fills the width and f = 25.
  if (d * c > 1) {
    f = 15, e = d * 15;
  } else {
    e = 30 / c * 0.5f, f = e / d;
  }
  D3DXMatrixOrthoOffCenterRH(&projection_, -e, e, -f, f, -1, 2000);
  if (IDirect3DDevice9* device = CurrentDevice()) device->SetTransform(D3DTS_PROJECTION, &projection_);
}

void DS_WaterRingLight::SetPicturePosition(PicturePosition mode) {
  DS_2D_Light::SetPicturePosition(mode);
  SetScreenSize(waterWidth_, waterHeight_);
}

void DS_WaterRingLight::Update(float time) {
  DS_2D_Light::Update(time);
  // When the clock has gone back, the wait starts again from the new time instead of lasting until
  // the old one is reached.
  if (time < lastDrop_) lastDrop_ = time;
  // A rate of 0 makes the wait infinite, so no further drops fall.
  if (1 / dropRate_.Converted() < time - lastDrop_) {
    water_.Drop();
    lastDrop_ = time;
  }
  // One step for each update, whatever time has passed, so the waves' pace follows the update
  // rate. The eye is the one in pose_.
  water_.StepWater(D3DXVECTOR3(0, kEyeHeight, 0));
}

void DS_WaterRingLight::DrawWaterWith(IDirect3DTexture9* texture) {
  IDirect3DDevice9* device = CurrentDevice();
  if (!device) return;
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  device->SetTransform(D3DTS_WORLD, &world_);

  const RenderContext& context = Context();
  const float w = water_.Width(), h = water_.Depth();
  const float gx = PictureWidth() > 0 ? context.ZoomOffsetX() / static_cast<float>(PictureWidth()) : 0;
  const float gy = PictureHeight() > 0 ? context.ZoomOffsetY() / static_cast<float>(PictureHeight()) : 0;
  D3DXMATRIX t1, t2, zoom, view;
  // Moves the water's top-left corner to the origin, so the zoom scales about that corner; t2
  // moves it back in view space, where the water's z has become -y. The pan is added as a share of
  // the picture: 80 pixels of 800 move a 40-unit water by 4.
  D3DXMatrixTranslation(&t1, gx * w + w * 0.5f, 0, gy * h + h * 0.5f);
  D3DXMatrixTranslation(&t2, -w * 0.5f, h * 0.5f, 0);
  D3DXMatrixMultiply(&zoom, &context.Camera(), &context.ZoomOffset());
  D3DXMatrixMultiply(&zoom, &zoom, &context.ZoomScale());
  // The pan is already in t1 in water units, so the matrix's own translation is dropped, or it
  // would count twice.
  zoom._41 = 0, zoom._42 = 0;
  D3DXMatrixMultiply(&view, &t1, &view_);
  D3DXMatrixMultiply(&view, &view, &zoom);
  D3DXMatrixMultiply(&view, &view, &t2);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection_);
  device->SetTexture(0, texture);
  water_.DrawWater(device);
  context.ApplyTransforms();
}

void DS_WaterRingLight::DrawBackground() {
  if (overlay_.Value() == 1) {
    // The water's states leave the first stage off; the picture is drawn as it is.
    if (IDirect3DDevice9* device = CurrentDevice()) device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    DS_2D_Light::DrawBackground();
    return;
  }
  DrawWaterWith(LoadedPicture().texture.Get());
}

void DS_WaterRingLight::FinishFrame() {
  // The targets are ended before the water is drawn, as their finished image is its texture. The
  // bars come last and lie over the water.
  if (overlay_.Value() == 1) DrawWaterWith(EndTargets(true).Current());
  Context().DrawBars();
}

template <class Draw>
void DS_WaterRingLight::Unlit(Draw draw) {
  IDirect3DDevice9* device = CurrentDevice();
  if (device) device->SetRenderState(D3DRS_LIGHTING, FALSE);
  draw();
  if (device) device->SetRenderState(D3DRS_LIGHTING, TRUE);
}

void DS_WaterRingLight::DrawSpriteStream(const SpriteStream& stream) {
  Unlit([&] { DS_2D_Light::DrawSpriteStream(stream); });
}

void DS_WaterRingLight::DrawMeshArray(const MeshItem& mesh) {
  Unlit([&] { DS_2D_Light::DrawMeshArray(mesh); });
}

void DS_WaterRingLight::DrawMeshTwoSided(const MeshItem& mesh) {
  Unlit([&] { DS_2D_Light::DrawMeshTwoSided(mesh); });
}

void DS_WaterRingLight::DrawColourQuad(const ScreenQuad& quad) {
  DS_2D_Light::DrawColourQuad(quad);
  // DrawWaterWith does not set blending itself, so it must be off again before the water is drawn.
  if (IDirect3DDevice9* device = CurrentDevice()) device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void DS_WaterRingLight::DrawTexturedQuad(const ScreenQuad& quad) {
  IDirect3DDevice9* device = CurrentDevice();
  if (device) device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  DS_2D_Light::DrawTexturedQuad(quad);
  if (device) {
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  }
}

// When the overlay value is not 1, the picture is stretched while the targets are in use, and
// EndTargets sets Fill before closing them. Both go through SetPicturePosition, so the water's
// projection is worked out again each time.
void DS_WaterRingLight::BeginTargets() {
  DS_2D_Light::BeginTargets();
  if (overlay_.Value() != 1) SetPicturePosition(Stretch);
}

LayerTargets& DS_WaterRingLight::EndTargets(bool clear) {
  if (overlay_.Value() != 1) SetPicturePosition(Fill);
  return DS_2D_Light::EndTargets(clear);
}

}  // namespace gd
