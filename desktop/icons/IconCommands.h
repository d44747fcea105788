#pragma once
// The commands of the desktop icons' context menus. The application gives
// them their words in the interface language and opens the settings itself.

namespace gd {

enum class IconCommand {
  Open,
  TrustLauncher,
  Cut,
  Copy,
  Rename,
  MoveToTrash,
  Properties,  // the selection
  EmptyTrash,  // the trash icon
  Eject,       // a removable volume's icon
  Unmount,
  NewFolder,
  Paste,
  SortByName,
  ShowHiddenFiles,
  Settings,
  ShowInFileManager  // the empty desktop
};
struct IconMenuEntry {
  IconCommand command;
  bool checked = false;          // a check mark (ShowHiddenFiles)
  bool separatorBefore = false;  // a line above it
  bool enabled = true;           // greyed out when false (Empty Trash of an empty trash)
};

}  // namespace gd
