#include "objects3d/Objects3dClasses.h"

#include "runtime/Registries.h"

namespace gd {

void RegisterObjects3dClasses() {}

}  // namespace gd
