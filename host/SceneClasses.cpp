#include "host/SceneClasses.h"

#include "runtime/Registries.h"

namespace gd {

void RegisterSceneClasses() { RegisterRuntimeClasses(); }

}  // namespace gd
