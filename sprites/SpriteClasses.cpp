/*
 * Fills the object registry with one factory for each class in the list below, under the name in
 * that class's kClassName. The fold over the comma operator makes one Register call per class, in
 * the listed order.
 */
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
namespace {

// Binds each class's stored name to its factory in the object registry.
template <class... Classes>
void RegisterObjectClasses() {
  (Register(ObjectRegistry(), ds_string(Classes::kClassName), FactoryFor<Classes, DS_ABObj_Constructor>()), ...);
}

}  // namespace

void RegisterSpriteClasses() {
  // A new description class needs its header included above and its name here; the template
  // compiles only if the class has a kClassName.
  RegisterObjectClasses<DS_FlowConstructor, DS_RainConstructor, DS_SparkleConstructor, DS_GodRayConstructor,
                        DS_FogConstructor, DS_LightingConstructor, DS_FishConstructor, DS_BirdConstructor,
                        DS_GhostConstructor, DS_StatObjConstructor, DS_FlowerConstructor, DS_DischargeConstructor,
                        DS_GrassConstructor>();
}

}  // namespace gd
