#pragma once
// The player's user interface: the tray icon with its menu, and the settings
// dialog. A left or right click on the icon opens the menu, built anew from
// menu 102 in the current language each time, with check marks that follow
// the settings; every menu command goes through OnMenuCommand.

#include <QObject>
#include <QSystemTrayIcon>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "desktop/icons/IconCommands.h"
#include "host/Languages.h"
#include "host/PlayerUi.h"
#include "host/SitePage.h"
#include "host/TrayWatcher.h"

class QMenu;

namespace gd {

class PlayerControls;
class SettingsDialog;

class TrayUi final : public QObject, public PlayerUi {
 public:
  // `executable` is what the autostart entry starts; `launch` starts the
  // browser for the site pages; the texts and menus come from `tables`.
  TrayUi(PlayerControls& controls, std::filesystem::path executable, ProcessLauncher launch = StartDetached,
         std::span<const LanguageTable> tables = BuiltInLanguageTables());
  ~TrayUi() override;

  bool AddTrayIcon() override;
  void RemoveTrayIcon() override;
  bool CreateSettingsDialog(bool forceShow) override;
  bool TrayAvailable() const override;
  void ShowIconMenu(IconView& view) override;
  void ShowPreviewMenu() override;
  void SceneChanged() override;
  bool AskToTrustLauncher(const std::string& name) override;
  void ShowIconError(const std::string& error) override;
  std::string NewFolderName() const override;
  OwnIconLabels DesktopIconLabels() const override;
  // Asks before the trash is emptied for good; true when the user agrees.
  bool AskToEmptyTrash();

  // A click on the tray icon: left, right and double clicks open the menu.
  void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);
  // The command table of the tray menu.
  void OnMenuCommand(int32_t id);
  // Where the tray shows the icon's menu itself (StatusNotifierItem on
  // Wayland), the menu it shows, made anew.
  void InstallTrayMenu();
  // The menu the tray shows, in the current language, checked as the
  // settings are. Its actions carry their command ids as data and send them
  // to OnMenuCommand once control is back in the event loop.
  std::unique_ptr<QMenu> BuildMenu();

  // The menu of a right click on the player's window: "Use as wallpaper"
  // first in a preview of a scene file, then the desktop icons' `entries`.
  // Each action carries its icon command, or kUseAsWallpaperAction, as data.
  std::unique_ptr<QMenu> BuildWindowMenu(const std::vector<IconMenuEntry>& entries);
  static constexpr int kUseAsWallpaperAction = -1;
  // Does what the chosen action of that menu says; `view` takes the icon commands.
  void OnWindowMenuChoice(int action, IconView* view);
  // Why a scene could not become the wallpaper, in a message that does not block.
  void ShowSceneError(const std::string& error);

  Languages& UiLanguages() { return languages_; }
  const SiteOpener& Site() const { return site_; }
  // Null until CreateSettingsDialog.
  SettingsDialog* Dialog() const { return dialog_.get(); }
  // The menu of the last click on the icon; null before the first.
  QMenu* OpenMenu() const { return menu_.get(); }
  // Null while the icon is not added.
  QSystemTrayIcon* Icon() const { return icon_.get(); }

 private:
  void RunMenuCommand(int32_t id);

  PlayerControls& controls_;
  std::filesystem::path executable_;
  Languages languages_;
  SiteOpener site_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<SettingsDialog> dialog_;
  // A D-Bus tray that starts later gets an icon made anew.
  TrayWatcher trayWatcher_;
};

// The user interface the player application drives, for the running executable.
std::unique_ptr<PlayerUi> MakePlayerUi(PlayerControls& controls);

}  // namespace gd
