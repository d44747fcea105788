#include "sprites/SpriteClasses.h"

#include "runtime/Registries.h"
#include "sprites/Bird.h"
#include "sprites/Discharge.h"
#include "sprites/Fish.h"
#include "sprites/Flow.h"
#include "sprites/Flower.h"
#include "sprites/Fog.h"
#include "sprites/Ghost.h"
#include "sprites/GodRay.h"
#include "sprites/Grass.h"
#include "sprites/Lightning.h"
#include "sprites/Sparkle.h"
#include "sprites/StaticObject.h"

namespace gd {

// Each family of sprite classes registers its names in its own function,
// declared here and defined beside its classes.

void RegisterSpriteClasses() {
  RegisterFlowClasses();
  RegisterSparkleClass();
  RegisterGodRayClass();
  RegisterFogClass();
  RegisterLightningClass();
  RegisterFishClass();
  RegisterBirdClass();
  RegisterGhostClass();
  RegisterStaticObjectClass();
  RegisterFlowerClass();
  RegisterDischargeClass();
  RegisterGrassClass();
}

}  // namespace gd
