/*
 * Carries out setting changes for the tray and the dialog: each choice is stored in the settings,
 * then applied to the running player through PlayerControls.
 */
#include "host/MenuCommands.h"

#include "host/PlayerControls.h"
#include "host/Settings.h"

namespace gd {

void ToggleIconSmoothing(PlayerControls& controls) {
  Settings& settings = controls.PlayerSettings();
  // Any nonzero value counts as on, so a stored 2 turns to 0 and the filter to 1.
  const bool on = settings.Get(kIconSmoothing) == 0;
  settings.Set(kIconSmoothing, on ? 1 : 0);
  controls.SetIconFilter(on ? 2 : 1);
}

namespace {
constexpr int32_t kRenderingScaleEntries[] = {0, 100, 75, 50};
}  // namespace

// A setting of 75 gives entry 2; 60 is not in the list and gives -1.
int32_t RenderingScaleEntry(int32_t setting) {
  for (int32_t entry = 0; entry < 4; ++entry) {
    if (kRenderingScaleEntries[entry] == setting) return entry;
  }
  return -1;
}

void ChooseRenderingScale(PlayerControls& controls, int32_t entry) {
  // Also turns away the -1 that stands for no entry, before it can index the array.
  if (entry < 0 || entry >= 4) return;
  controls.PlayerSettings().Set(kRenderingScale, kRenderingScaleEntries[entry]);
  controls.ApplyRenderingScale(kRenderingScaleEntries[entry]);
}

void ChoosePicturePosition(PlayerControls& controls, int32_t position) {
  controls.PlayerSettings().Set(kPicPos, position);
  controls.ApplyPicturePosition(static_cast<PicturePosition>(position));
}

}  // namespace gd
