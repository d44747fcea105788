#include "effects/EffectClasses.h"

#include "effects/BackgroundCopy.h"
#include "effects/Light.h"
#include "effects/Move.h"
#include "effects/PatternBrush.h"
#include "effects/Water.h"
#include "effects/Waves.h"
#include "runtime/Registries.h"

namespace gd {
namespace {

template <class... Classes>
void RegisterObjectClasses() {
  (Register(ObjectRegistry(), ds_string(Classes::kClassName),
            FactoryFor<Classes, DS_ABObj_Constructor>()),
   ...);
}

}  // namespace

// The screen effects that stand in a slide's object list. The fire and the
// underwater effects live only inside their layers.
void RegisterEffectClasses() {
  RegisterObjectClasses<DS_PatternBrush, DS_PatternBrushC, DS_BackgroundCopy, DS_WavesFX,
                        DS_WaterFX, DS_LightFX, DS_MoveFX>();
}

}  // namespace gd
