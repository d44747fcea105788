#pragma once
// The command ids of the tray menu, the control ids of the settings dialog
// and its notification codes, and the two actions both of them offer (icon
// smoothing and the picture position), so the tray and the dialog do exactly
// the same thing.

#include <cstdint>

namespace gd {

class PlayerControls;

// Tray menu commands, carried as the actions' data.
enum MenuCommand : int32_t {
  kExitCommand = 40001,
  kMoreWallpapersCommand = 40006,
  kSettingsCommand = 40008,
  kShowIconsCommand = 40009,
  kIconSmoothingCommand = 40012,
  kStretchCommand = 40014,
  kFitCommand = 40015,
  kFillCommand = 40016,
};

// Controls of the settings dialog (108) and its pages (113 to 117).
enum DialogControl : int {
  kHideButton = 2,
  kMoreWallpapersButton = 1004,
  kFaqButton = 1005,
  kAutorunBox = 1007,
  kNoStartupDialogBox = 1009,
  kShowIconsBox = 1017,
  kIconSmoothingBox = 1018,
  kPriorityList = 1022,
  kLanguageList = 1024,
  kTabControl = 1025,
  kLanguageLabel = 1028,
  kPriorityLabel = 1029,
  kPositionLabel = 1031,
  kPositionList = 1032,
  kIconSizeLabel = 1040,
  kIconSizeList = 1041,
  kDesktopHomeBox = 1042,
  kDesktopTrashBox = 1043,
  kDesktopVolumesBox = 1044,
  kRenderScaleLabel = 1050,
  kSpanMonitorsBox = 1051,
  kRenderScaleList = 1052,
  kPauseFullscreenBox = 1060,
  kPauseMaximizedBox = 1061,
  kPauseLockedBox = 1062,
  kPauseOnBatteryBox = 1063,
  kSceneLabel = 1070,
  kSceneNameLabel = 1071,
  kAddSceneButton = 1072,
  kRemoveSceneButton = 1073,
  kSceneGrid = 1074,
  kRotationLabel = 1075,
  kRotationMinutesBox = 1076,  // 0 shows as "never"
  kRotationOrderList = 1077,
  kMonitorList = 1078,  // "All monitors", then each monitor by its name
  kRotationPerMonitorBox = 1079,
  kMonitorDefaultButton = 1080,  // the chosen monitor shows the default scene again
};

inline constexpr int kSettingsDialogId = 108;
inline constexpr int kAnimationPageId = 113;
inline constexpr int kIconsPageId = 114;
inline constexpr int kScreenPageId = 115;
inline constexpr int kPausePageId = 116;
inline constexpr int kScenePageId = 117;

// What a control reports with its command: a button or box was clicked, or
// an entry of a list was chosen (also when it was already the selected one).
enum ControlNotification : int {
  kClicked = 0,
  kSelectionChosen = 9,
};

// "Icon smoothing" = not "Icon smoothing"; the icon filter follows it (2
// linear when on, 1 point when off).
void ToggleIconSmoothing(PlayerControls& controls);
// "PicPos" = position, applied to every slide at once.
void ChoosePicturePosition(PlayerControls& controls, int32_t position);
// The rendering scale list: entry 0 automatic, then 100 %, 75 %, 50 %.
// The entry that shows a "Rendering scale" value (-1 for none), and the
// choice of an entry, stored and applied at once.
int32_t RenderingScaleEntry(int32_t setting);
void ChooseRenderingScale(PlayerControls& controls, int32_t entry);

}  // namespace gd
