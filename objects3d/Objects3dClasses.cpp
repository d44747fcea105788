#include "objects3d/Objects3dClasses.h"

#include "objects3d/Butterfly.h"
#include "objects3d/Clock.h"
#include "objects3d/LeafFall.h"
#include "runtime/Registries.h"

namespace gd {
namespace {

// Binds each class's stored name to its factory in the object registry.
template <class... Classes>
void RegisterObjectClasses() {
  (Register(ObjectRegistry(), ds_string(Classes::kClassName),
            FactoryFor<Classes, DS_ABObj_Constructor>()),
   ...);
}

}  // namespace

void RegisterObjects3dClasses() {
  RegisterObjectClasses<DS_ButterflyConstructor, DS_ClockConstructor,
                        DS_3D_in_2D_array_Constructor>();
}

}  // namespace gd
