#pragma once
// Filling render items from what the document's links and records resolve to.

#include "document/FileLink.h"
#include "document/ResourceManager.h"
#include "runtime/MeshItem.h"

namespace gd {

// Fills a render item's mesh, buffers and bounds from a mesh link and its
// texture from the first frame of a picture link, through the current
// resource manager. Without one (or when a link does not resolve) the item
// keeps no mesh or no texture and draws nothing.
void FillItem(MeshItem& item, const DS_MeshFile& mesh, const DS_ImageFileLink& picture);
// Sets only the texture, from the first frame of a picture link.
void FillTexture(MeshItem& item, const DS_ImageFileLink& picture);
// Sets the mesh, buffers and bounds from a resolved mesh.
void FillMesh(MeshItem& item, const MeshEntry& mesh);

}  // namespace gd
