/*
 * Creates, moves and draws a four-vertex textured quad kept in a DS_Frame. The creation step sets
 * the strip type and count that drawing later reads, so it has to run first. If the buffer could
 * not be made, the move and draw steps return without doing anything.
 */
#include "layers/LayerQuad.h"

#include <cstring>

#include "platform/renderer/CurrentDevice.h"
#include "runtime/RenderContext.h"

namespace gd {
namespace {

constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_TEX1;

}  // namespace

void CreateLayerQuad(DS_Frame& quad, const std::array<LayerQuadVertex, 4>& vertices) {
  // The old buffer is dropped before the device check, so a failed call leaves an empty quad
  // instead of one with outdated vertices.
  quad.vertices.Reset();
  quad.primitiveType = D3DPT_TRIANGLESTRIP;
  quad.primitiveCount = 2;
  IDirect3DDevice9* device = CurrentDevice();
  if (!device ||
      FAILED(device->CreateVertexBuffer(sizeof(vertices), D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED,
                                        quad.vertices.Put(), nullptr))) {
    return;
  }
  void* data = nullptr;
  if (SUCCEEDED(quad.vertices->Lock(0, 0, &data, 0))) {
    std::memcpy(data, vertices.data(), sizeof(vertices));
    quad.vertices->Unlock();
  }
}

void MoveLayerQuad(DS_Frame& quad, const std::array<std::array<float, 2>, 4>& corners) {
  LayerQuadVertex* v = nullptr;
  if (!quad.vertices || FAILED(quad.vertices->Lock(0, 0, reinterpret_cast<void**>(&v), 0))) return;
  // Corners must come in the order the vertices were created in, since z, u and v stay as they
  // are.
  for (size_t i = 0; i < corners.size(); ++i) v[i].x = corners[i][0], v[i].y = corners[i][1];
  quad.vertices->Unlock();
}

void DrawLayerQuad(const DS_Frame& quad, IDirect3DTexture9* texture) {
  IDirect3DDevice9* device = CurrentDevice();
  if (!device || !quad.vertices || !texture) return;
  Context().ApplyTransforms();
  Context().SetObjectWorld(quad.current);
  device->SetTexture(0, texture);
  device->SetVertexShader(nullptr);
  device->SetFVF(kFvf);
  device->SetStreamSource(0, quad.vertices.Get(), 0, sizeof(LayerQuadVertex));
  // Opaque: the image's alpha is not a coverage (a render target's may be 0).
  DWORD blend = FALSE;
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->DrawPrimitive(quad.primitiveType, 0, quad.primitiveCount);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
}

}  // namespace gd
