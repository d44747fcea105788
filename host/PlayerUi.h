#pragma once
// The player's user interface as the player application drives it: the tray
// icon with its menu and the settings dialog. The application creates it once
// its window exists, adds the icon at start and on resume, removes it on pause
// and when the player ends, and creates the dialog at start.

#include <string>

#include "desktop/icons/OwnIcons.h"

namespace gd {

class IconView;

class PlayerUi {
 public:
  virtual ~PlayerUi() = default;

  // Adds the tray icon (with its tip and, when there is a tray, the balloon);
  // answers true. Without a tray the icon waits for one to appear.
  virtual bool AddTrayIcon() = 0;
  virtual void RemoveTrayIcon() = 0;
  // Creates the settings dialog once; shows it when the "Show dialog" setting
  // or `forceShow` says so.
  virtual bool CreateSettingsDialog(bool forceShow) = 0;
  // Whether the session has a tray to put the icon in now.
  virtual bool TrayAvailable() const = 0;

  // The desktop icons' context menu at the pointer, in the interface
  // language; the chosen command goes to the view (Settings opens the dialog).
  // A preview of a scene file puts "Use as wallpaper" first.
  virtual void ShowIconMenu(IconView& view) = 0;
  // A preview's context menu where no desktop icons are drawn: its own
  // commands only ("Use as wallpaper").
  virtual void ShowPreviewMenu() = 0;
  // The scene played changed: the settings dialog shows its name.
  virtual void SceneChanged() = 0;
  // Asks whether to trust the untrusted launcher `name`; true when the user agrees.
  virtual bool AskToTrustLauncher(const std::string& name) = 0;
  // Shows why a desktop operation failed.
  virtual void ShowIconError(const std::string& error) = 0;
  // A new folder's name in the interface language.
  virtual std::string NewFolderName() const = 0;
  // The labels of the home and trash icons in the interface language.
  virtual OwnIconLabels DesktopIconLabels() const = 0;
};

}  // namespace gd
