/*
 * Resolves a mesh link and a picture link through the current resource manager and copies the
 * results into a render item, with FillItem driving the other two functions.
 */
#include "objects3d/MeshFill.h"

namespace gd {

void FillMesh(MeshItem& item, const MeshEntry& mesh) {
  item.vertices = mesh.vertices;
  item.indices = mesh.indices;
  item.vertexCount = mesh.vertexCount;
  item.faceCount = mesh.faceCount;
  item.primitiveType = D3DPT_TRIANGLELIST;
  // Slot 0 takes the radius and slots 1 to 3 the centre, so centre[2] lands in bounds[3].
  item.bounds[0] = mesh.radius;
  for (int i = 0; i < 3; ++i) item.bounds[i + 1] = mesh.centre[i];
}

void FillTexture(MeshItem& item, const DS_ImageFileLink& picture) {
  // Cleared first, so the early return below cannot leave an earlier texture in place.
  item.texture.Reset();
  DS_DocResManager* manager = DS_DocResManager::Current();
  if (!manager || (picture.Path().empty() && picture.Number() == 0)) return;
  const ImageEntry& entry = manager->GetImage(picture.Key());
  if (!entry.frames.empty()) item.texture = entry.frames.front().texture;
}

void FillItem(MeshItem& item, const DS_MeshFile& mesh, const DS_ImageFileLink& picture) {
  FillTexture(item, picture);
  DS_DocResManager* manager = DS_DocResManager::Current();
  if (!manager || (mesh.Path().empty() && mesh.Number() == 0)) {
    // The empty entry overwrites whatever mesh the item held before.
    FillMesh(item, MeshEntry{});
    return;
  }
  FillMesh(item, manager->GetMesh(mesh.Key(), MeshItem::kStride));
}

}  // namespace gd
