#include "host/SceneClasses.h"

#include "runtime/Registries.h"
#include "sprites/SpriteClasses.h"

namespace gd {

void RegisterSceneClasses() {
  RegisterRuntimeClasses();
  RegisterSpriteClasses();
}

}  // namespace gd
