#pragma once
// The settings dialog: a banner on top, tab pages (animation: execution
// priority and picture position; icons: show and smooth the desktop icons,
// show the home folder, the trash and removable volumes among them, and their size;
// pause: the rules under which the player pauses by itself; scenes: the
// name of the scene played over the library's grid of previews, with
// "Add…" and "Remove"),
// the language list, the site buttons, "Hide this window", the autostart and
// show-at-startup boxes. Laid out in dialog units scaled by the dialog's
// font, wide enough for every tab's caption in every language. It is
// created once and never destroyed while the player runs: hiding
// it (its button, the close box, Escape) keeps it for the tray to show again.
//
// Every control carries its id in the "controlId" property, and every user
// action on a control arrives in OnCommand(id, notification).

#include <QDialog>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "host/MonitorScenes.h"

class QCloseEvent;
class QListWidgetItem;
class QShowEvent;
class QTabWidget;

namespace gd {

class Languages;
class PlayerControls;
class SceneGrid;
class SiteOpener;
class ThumbnailQueue;

class SettingsDialog final : public QDialog {
 public:
  SettingsDialog(PlayerControls& controls, Languages& languages, const SiteOpener& site,
                 std::filesystem::path executable, QWidget* parent = nullptr);
  ~SettingsDialog() override;

  // The control with `id`: in the dialog first, then its pages.
  QWidget* Control(int id) const;
  // Page 113, 114, 115, 116 or 117.
  QWidget* Page(int id) const;
  QTabWidget* Tabs() const { return tabs_; }

  // The command table: what a control's click or chosen entry does.
  void OnCommand(int id, int notification);
  // Sets every text of the dialog and its pages from the current language.
  void ApplyLanguageTexts();

  // The refreshers the tray menu calls when it changes a setting the dialog shows.
  void RefreshIconSmoothingBox();
  void RefreshNoStartupDialogBox();
  void RefreshShowIconsBox();
  void RefreshPicturePositionList();
  void RefreshPauseBoxes();
  void RefreshSceneName();
  // Fills the grid from the library again, the scene played selected.
  void RefreshSceneGrid();
  SceneGrid* Scenes() const { return sceneGrid_; }

  // "Add…": a file dialog (a child of this one) for scene documents and
  // wallpaper executables; the chosen files join the library.
  void OpenSceneFileDialog();
  // Adds the files to the library as `glimmerdeck add` does; those that
  // cannot be used are explained in one message, the others are added.
  void AddSceneFiles(const std::vector<std::filesystem::path>& files);
  // Makes `file` the wallpaper of the monitor chosen above the grid, or of
  // all monitors, as `glimmerdeck set` does (empty: the carried scene); a
  // file that cannot be used is explained in a message and changes nothing.
  void UseSceneFile(const std::filesystem::path& file);

  // Escape and "Hide this window": the dialog is hidden, not closed.
  void reject() override;

  // The property that carries a control's id.
  static constexpr const char* kControlIdProperty = "controlId";

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QString Text(int stringId) const;
  void SetControlText(int id, int stringId);
  void SetChecked(int id, bool checked);
  bool IsChecked(int id) const;
  int SelectedEntry(int id) const;
  void FillList(int id, std::initializer_list<int> stringIds, int32_t selected);
  void ShowSceneError(const QString& text);
  void RemoveSelectedScene();
  // The chosen monitor's own entry goes: it shows the default scene.
  void UseDefaultScene();
  void SelectPlayedScene();
  // Fills the monitor chooser: "All monitors", then each of the player's
  // monitors, then those with an entry that are not connected; the one
  // chosen stays chosen while it is there.
  void RefreshMonitorList();
  // The scene the chosen monitor shows (all monitors: the default scene).
  std::filesystem::path ChosenMonitorScene() const;
  QString MonitorSceneName() const;

  PlayerControls& controls_;
  Languages& languages_;
  const SiteOpener& site_;
  std::filesystem::path executable_;
  QTabWidget* tabs_ = nullptr;
  QWidget* animationPage_ = nullptr;
  QWidget* iconsPage_ = nullptr;
  QWidget* pausePage_ = nullptr;
  QWidget* screenPage_ = nullptr;
  QWidget* scenePage_ = nullptr;
  SceneGrid* sceneGrid_ = nullptr;
  std::vector<MonitorId> monitors_;  // those of the monitor chooser, after "All monitors"
  int chosenMonitor_ = -1;           // into monitors_; -1: all monitors
  std::unique_ptr<ThumbnailQueue> thumbnails_;
};

}  // namespace gd
