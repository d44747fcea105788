/*
 * Turns a list of icon menu entries into a Qt menu. Each command is mapped to a string id, the id
 * to text in the selected language, and the text to an action that carries the command, so whoever
 * handles the chosen action needs no text comparison.
 */
#include "host/IconMenu.h"

#include "host/Strings.h"

namespace gd {

int IconCommandString(IconCommand command) {
  switch (command) {
    case IconCommand::Open:
      return kIconOpenString;
    case IconCommand::TrustLauncher:
      return kIconTrustString;
    case IconCommand::Cut:
      return kIconCutString;
    case IconCommand::Copy:
      return kIconCopyString;
    case IconCommand::Rename:
      return kIconRenameString;
    case IconCommand::MoveToTrash:
      return kIconTrashString;
    case IconCommand::Properties:
      return kIconPropertiesString;
    case IconCommand::EmptyTrash:
      return kEmptyTrashString;
    case IconCommand::Eject:
      return kEjectString;
    case IconCommand::Unmount:
      return kUnmountString;
    case IconCommand::NewFolder:
      return kNewFolderString;
    case IconCommand::Paste:
      return kIconPasteString;
    case IconCommand::SortByName:
      return kSortByNameString;
    case IconCommand::ShowHiddenFiles:
      return kShowHiddenString;
    case IconCommand::Settings:
      return kIconSettingsString;
    case IconCommand::ShowInFileManager:
      return kShowInFileManagerString;
  }
  // Reached only by a value outside the enumerators; leaving out a default case lets the compiler
  // warn when a new command has no string.
  return 0;
}

std::unique_ptr<QMenu> BuildIconMenu(const std::vector<IconMenuEntry>& entries,
                                     const Languages& languages) {
  auto menu = std::make_unique<QMenu>();
  for (const IconMenuEntry& entry : entries) {
    if (entry.separatorBefore) menu->addSeparator();
    const std::string_view text = languages.LocalizedString(IconCommandString(entry.command));
    // A string_view need not end in a null character, so its length is passed along.
    QAction* action =
        menu->addAction(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // Stored as an int; a handler reads it back with data().toInt() and casts it to IconCommand.
    action->setData(static_cast<int>(entry.command));
    action->setEnabled(entry.enabled);
    if (entry.command == IconCommand::ShowHiddenFiles) {
      action->setCheckable(true);
      action->setChecked(entry.checked);
    }
  }
  // The actions belong to the menu and are destroyed with it.
  return menu;
}

}  // namespace gd
