/*
 * Runs the registration functions of five scene libraries in a fixed order, with the runtime's
 * first, behind one call.
 */
#include "host/SceneClasses.h"

#include "effects/EffectClasses.h"
#include "layers/LayerClasses.h"
#include "objects3d/Objects3dClasses.h"
#include "runtime/Registries.h"
#include "sprites/SpriteClasses.h"

namespace gd {

void RegisterSceneClasses() {
  RegisterRuntimeClasses();
  RegisterSpriteClasses();
  RegisterEffectClasses();
  RegisterLayerClasses();
  RegisterObjects3dClasses();
}

}  // namespace gd
