/*
 * Creates the runtime object from a clone and offers a ready-made binding for models with two
 * render items.
 */
#include "objects3d/Object3dCtrl.h"

#include "objects3d/Object3dArray.h"

namespace gd {

std::unique_ptr<DS_ABObj> DS_3D_Obj_Ctrl::CreateObject() {
  return std::make_unique<DS_3DObjArray>(Clone());
}

void DS_3D_Obj_Ctrl::BindItems(Elements&, MeshItems&) {}

void DS_3D_Obj_Ctrl::BindRootsAndChildren(Elements& elements, MeshItems& items) {
  if (items.size() < 2) return;
  // The lists hold raw frame pointers, so they are rebuilt from nothing whenever elements have
  // come or gone.
  items[0].instances.clear();
  items[1].instances.clear();
  for (auto& root : elements) {
    for (auto& child : root->children) items[1].instances.push_back(child.get());
    items[0].instances.push_back(root.get());
  }
}

}  // namespace gd
