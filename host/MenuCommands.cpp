#include "host/MenuCommands.h"

#include "host/PlayerControls.h"
#include "host/Settings.h"

namespace gd {

void ToggleIconSmoothing(PlayerControls& controls) {
  Settings& settings = controls.PlayerSettings();
  const bool on = settings.Get(kIconSmoothing) == 0;
  settings.Set(kIconSmoothing, on ? 1 : 0);
  controls.SetIconFilter(on ? 2 : 1);
}

void ChoosePicturePosition(PlayerControls& controls, int32_t position) {
  controls.PlayerSettings().Set(kPicPos, position);
  controls.ApplyPicturePosition(static_cast<PicturePosition>(position));
}

}  // namespace gd
