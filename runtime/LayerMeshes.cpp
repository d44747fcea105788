// The layer's mesh draw services: mesh arrays drawn with each instance's own
// cull mode, and meshes drawn from both sides.

#include "platform/renderer/CurrentDevice.h"
#include "runtime/Layer.h"

namespace gd {
namespace {

// True drops counter-clockwise triangles, false clockwise ones. OppositeCull is the exact reverse,
// so a pass with each draws every triangle of an instance once.
DWORD CullFor(bool faceFlag) {
  return faceFlag ? D3DCULL_CCW : D3DCULL_CW;
}
DWORD OppositeCull(bool faceFlag) {
  return faceFlag ? D3DCULL_CW : D3DCULL_CCW;
}

// Binds the item's texture, indices and vertex stream for fixed-function drawing.
void BindMesh(IDirect3DDevice9& device, const MeshItem& mesh) {
  device.SetTexture(0, mesh.texture.Get());
  device.SetIndices(mesh.indices.Get());
  device.SetVertexShader(nullptr);
  device.SetFVF(MeshItem::kFvf);
  device.SetStreamSource(0, mesh.vertices.Get(), 0, MeshItem::kStride);
}

void DrawInstance(IDirect3DDevice9& device, const MeshItem& mesh, const DS_Frame& frame,
                  DWORD cull) {
  // Replaces the device's world matrix, so ApplyTransforms must run before the first instance and
  // not between this call and the draw.
  Context().SetObjectWorld(frame.current);
  device.SetRenderState(D3DRS_CULLMODE, cull);
  device.DrawIndexedPrimitive(mesh.primitiveType, 0, 0, mesh.vertexCount, 0, mesh.faceCount);
}

// Sets fixed values, not the ones found on entry: culling and blending are off after every mesh
// draw.
void RestoreMeshStates(IDirect3DDevice9& device) {
  device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

}  // namespace

void DS_2D_Light::DrawMeshArray(const MeshItem& mesh) {
  IDirect3DDevice9* device = CurrentDevice();
  if (!device || !mesh.Drawable() || mesh.instances.empty()) return;
  // View and projection stay for the whole array; the world matrix set here is replaced for each
  // instance.
  Context().ApplyTransforms();
  if (mesh.twoSided) device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  BindMesh(*device, mesh);
  for (const DS_Frame* frame : mesh.instances)
    DrawInstance(*device, mesh, *frame, CullFor(frame->faceFlag));
  // The second pass starts only after every instance has had its first. With blending on, this
  // order affects the picture; DrawMeshTwoSided instead finishes both windings of one instance
  // before the next.
  if (mesh.twoSided) {
    for (const DS_Frame* frame : mesh.instances)
      DrawInstance(*device, mesh, *frame, OppositeCull(frame->faceFlag));
  }
  RestoreMeshStates(*device);
}

void DS_2D_Light::DrawMeshTwoSided(const MeshItem& mesh) {
  IDirect3DDevice9* device = CurrentDevice();
  if (!device || !mesh.Drawable() || mesh.instances.empty()) return;
  Context().ApplyTransforms();
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // Alpha and colour come from the stage's first argument alone, not multiplied by the second.
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  BindMesh(*device, mesh);
  for (const DS_Frame* frame : mesh.instances) {
    DrawInstance(*device, mesh, *frame, D3DCULL_CCW);
    DrawInstance(*device, mesh, *frame, D3DCULL_CW);
  }
  RestoreMeshStates(*device);
}

}  // namespace gd
