#include "objects3d/Object3dCtrl.h"

#include "objects3d/Object3dArray.h"

namespace gd {

std::unique_ptr<DS_ABObj> DS_3D_Obj_Ctrl::CreateObject() {
  return std::make_unique<DS_3DObjArray>(Clone());
}

void DS_3D_Obj_Ctrl::BindItems(Elements&, MeshItems&) {}

}  // namespace gd
