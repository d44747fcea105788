#include "layers/LayerClasses.h"

#include "runtime/Registries.h"

namespace gd {

void RegisterLayerClasses() {}

}  // namespace gd
