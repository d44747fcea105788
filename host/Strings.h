#pragma once
// The interface texts and the tray menu in the player's three languages, as
// plain data: one string table and one set of menu templates per language,
// keyed by the resource ids the tray and the settings dialog ask for.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace gd {

// String ids.
enum StringId : int {
  kMoreWallpapersQueryString = 3,  // English table only: query of the "more wallpapers" page
  kFaqQueryString = 5,             // English table only: the FAQ page and its query
  kSettingsTitleString = 300,
  kBalloonTextString = 301,
  kBalloonTitleString = 302,
  kTrayTipString = 303,
  kAnimationTabString = 304,
  kIconsTabString = 305,
  kPriorityLabelString = 306,
  kNoStartupDialogString = 308,
  kShowIconsString = 309,
  kIconSmoothingString = 310,
  kAutorunString = 311,
  kLanguageLabelString = 312,
  kMoreWallpapersString = 313,
  kFaqString = 314,
  kHideWindowString = 315,
  kPriorityHighString = 316,
  kPriorityNormalString = 317,
  kPriorityLowString = 318,
  kPositionLabelString = 320,
  kStretchString = 321,
  kFitString = 322,
  kFillString = 323,
  // The desktop icons' menus, questions and the icon size choice.
  kIconOpenString = 400,
  kIconTrustString = 401,
  kIconCutString = 402,
  kIconCopyString = 403,
  kIconRenameString = 404,
  kIconTrashString = 405,
  kIconPropertiesString = 406,
  kNewFolderString = 407,  // the menu entry and the new folder's name
  kIconPasteString = 408,
  kSortByNameString = 409,
  kShowHiddenString = 410,
  kShowInFileManagerString = 411,
  kIconSettingsString = 412,
  kTrustTitleString = 414,
  kTrustQuestionString = 415,  // %1: the launcher's name
  kTrustButtonString = 416,
  kDesktopErrorTitleString = 417,
  kSpanMonitorsString = 460,
  kIconSizeLabelString = 418,
  kIconSizeSmallString = 419,
  kIconSizeMediumString = 420,
  kIconSizeLargeString = 421,
  // The pause rules' tab.
  kPauseTabString = 430,
  kPauseFullscreenString = 431,
  kPauseMaximizedString = 432,
  kPauseLockedString = 433,
  kPauseOnBatteryString = 434,
  kScreenTabString = 450,
  kRenderScaleLabelString = 451,
  kRenderScaleAutomaticString = 452,
  kRenderScale100String = 453,
  kRenderScale75String = 454,
  kRenderScale50String = 455,
  // The scene library: the "Scenes" tab, its file dialog, and the preview's command.
  kSceneTabString = 470,
  kSceneLabelString = 471,
  kAddSceneString = 472,
  kCarriedSceneString = 473,  // under the carried scene's name in the grid
  kAddScenesTitleString = 474,
  kSceneDocumentsFilterString = 475,
  kWallpaperExecutablesFilterString = 476,
  kAllFilesFilterString = 477,
  kSceneErrorTitleString = 478,
  kUseAsWallpaperString = 479,
  // The desktop's own icons: their menu entries, labels and switches.
  kEmptyTrashString = 490,
  kEjectString = 491,
  kUnmountString = 492,
  kHomeIconString = 493,
  kTrashIconString = 494,
  kShowHomeIconString = 495,
  kShowTrashIconString = 496,
  kShowVolumesString = 497,
  kEmptyTrashQuestionString = 498,
  kRemoveSceneString = 480,
  // The scene rotation on the "Scenes" tab.
  kRotationLabelString = 481,
  kRotationNeverString = 482,  // the period's box at 0
  kRotationInTurnString = 483,
  kRotationShuffleString = 484,
  // A scene per monitor on the "Scenes" tab.
  kAllMonitorsString = 485,
  kRotationPerMonitorString = 486,
  kNotConnectedMonitorString = 487,  // %1: the monitor's name
  kMonitorDefaultString = 488,
};

// The tray menu's resource id.
inline constexpr int kTrayMenuId = 102;

struct StringEntry {
  int id;
  std::string_view text;  // UTF-8
};

// One item of a menu template: a command (command != 0), a submenu (items
// not empty) or a separator (neither, and no text).
struct MenuItem {
  std::string_view text;
  int32_t command = 0;
  std::vector<MenuItem> items;
};

// A menu resource: its top-level popups.
struct MenuTemplate {
  int id;
  std::vector<MenuItem> popups;
};

struct LanguageTable {
  uint16_t languageId;  // 1033 English, 1031 German, 1036 French
  std::vector<StringEntry> strings;
  std::vector<MenuTemplate> menus;
};

// The player's own tables: English, German, French.
std::span<const LanguageTable> BuiltInLanguageTables();

}  // namespace gd
