#include "sprites/Discharge.h"

#include "runtime/RenderContext.h"

namespace gd {

GD_STORED_FIELDS(DS_DischargeConstructor);

int32_t DS_DischargeConstructor::NextFrame(int32_t index) {
  const int32_t frames = SheetFrames();
  // One frame or none: there is nothing else to jump to.
  if (frames < 2) return 0;
  int32_t next = index;
  while (next == index) next = Rand() % frames;
  return next;
}

}  // namespace gd
