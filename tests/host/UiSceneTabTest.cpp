// The "Scenes" tab: the name of the scene played over the library's grid of
// previews, "Add…" with its file dialog, files dropped onto the grid and
// "Remove", in the three languages; and a preview's "Use as wallpaper" at
// the top of its window menu.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <cstdlib>

#include "host/DocumentSource.h"
#include "host/MenuCommands.h"
#include "host/MonitorScenes.h"
#include "host/SceneChoice.h"
#include "host/SceneClasses.h"
#include "host/SceneGrid.h"
#include "host/SettingsDialog.h"
#include "runtime/SceneDocument.h"
#include "tests/host/UiTestFixture.h"
#include "tools/SampleDocument.h"

namespace gd {
namespace {

class SceneTabTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    RegisterSceneClasses();
  }

  SettingsDialog& Dialog() {
    Ui().CreateSettingsDialog(false);
    return *Ui().Dialog();
  }
  QString LabelText(int id) { return qobject_cast<QLabel*>(Dialog().Control(id))->text(); }
  QPushButton* Button(int id) { return qobject_cast<QPushButton*>(Dialog().Control(id)); }
  SceneGrid& Grid() { return *Dialog().Scenes(); }
  std::string StoredScene() { return Settings(home_).Get(kScene); }
  std::filesystem::path Kept(const std::string& name) { return home_ / "data" / "glimmerdeck" / "scenes" / name; }

  // The grid's captions, first to last.
  std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    for (int i = 0; i < Grid().count(); ++i) captions.push_back(Grid().item(i)->text().toStdString());
    return captions;
  }

  // Writes a scene document (the sample, whose first slide is "Meadow").
  std::filesystem::path WriteScene(const std::string& name, std::vector<uint8_t> bytes = {}) {
    if (bytes.empty()) bytes = WriteDocument(MakeSampleDocument());
    const auto path = home_ / "in" / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Clicks "Add…" and returns the file dialog it opens.
  QFileDialog* OpenFileDialog() {
    Button(kAddSceneButton)->click();
    return Dialog().findChild<QFileDialog*>(QStringLiteral("sceneFileDialog"));
  }

  // Clicks the middle of the item's preview, as the user does.
  void Click(QListWidgetItem* item) {
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, Grid().visualItemRect(item).center());
    ProcessEvents();
  }

  QSpinBox* Minutes() { return qobject_cast<QSpinBox*>(Dialog().Control(kRotationMinutesBox)); }
  QComboBox* Order() { return qobject_cast<QComboBox*>(Dialog().Control(kRotationOrderList)); }
  std::vector<std::string> Orders() {
    std::vector<std::string> entries;
    for (int i = 0; i < Order()->count(); ++i) entries.push_back(Order()->itemText(i).toStdString());
    return entries;
  }
  // Types `text` over the period's box and leaves it with Enter, as the user does.
  void TypeMinutes(const char* text) {
    QSpinBox* minutes = Minutes();
    minutes->selectAll();
    QTest::keyClicks(minutes, text);
    QTest::keyClick(minutes, Qt::Key_Enter);
    ProcessEvents();
  }

  QMessageBox* ErrorBox() { return Dialog().findChild<QMessageBox*>(QStringLiteral("sceneError")); }

  QComboBox* MonitorList() { return qobject_cast<QComboBox*>(Dialog().Control(kMonitorList)); }
  std::vector<std::string> MonitorEntries() {
    std::vector<std::string> entries;
    for (int i = 0; i < MonitorList()->count(); ++i) entries.push_back(MonitorList()->itemText(i).toStdString());
    return entries;
  }
  // Chooses entry `index` of the monitor chooser, as the user does.
  void ChooseMonitor(int index) {
    MonitorList()->setCurrentIndex(index);
    emit MonitorList()->activated(index);
    ProcessEvents();
  }
};

TEST_F(SceneTabTest, TheTabShowsTheLibraryAndItsButtonsInEveryLanguage) {
  struct Case {
    int32_t language;
    const char *tab, *label, *add, *remove, *carried, *rotation, *never;
    std::vector<std::string> orders;
    const char *allMonitors, *perMonitor, *notConnected, *useDefault;
  };
  for (const Case& c : {Case{0,
                             "Scenes",
                             "Scene:",
                             "Add\u2026",
                             "Remove",
                             "Carried scene",
                             "Change the scene every",
                             "never",
                             {"in turn", "shuffled"},
                             "All monitors",
                             "Each monitor changes on its own",
                             "HDMI-2 (not connected)",
                             "Use the default"},
                        Case{1,
                             "Szenen",
                             "Szene:",
                             "Hinzufügen\u2026",
                             "Entfernen",
                             "Standardszene",
                             "Szene wechseln alle",
                             "nie",
                             {"nacheinander", "zufällig"},
                             "Alle Monitore",
                             "Jeder Monitor wechselt für sich",
                             "HDMI-2 (nicht verbunden)",
                             "Standard verwenden"},
                        Case{2,
                             "Scènes",
                             "Scène\u00a0:",
                             "Ajouter\u2026",
                             "Supprimer",
                             "Scène intégrée",
                             "Changer de scène toutes les",
                             "jamais",
                             {"dans l\u2019ordre", "au hasard"},
                             "Tous les écrans",
                             "Chaque écran change pour lui-même",
                             "HDMI-2 (non connecté)",
                             "Scène par défaut"}}) {
    SCOPED_TRACE(c.language);
    ui_.reset();
    StoreSettings({{kLanguage, c.language}});
    player_->monitors = {{"Virtual-1", ""}, {"HDMI-1", ""}};
    ASSERT_TRUE(SetMonitorScene(player_->settings, "HDMI-2", ""));  // a monitor not plugged in
    SettingsDialog& dialog = Dialog();
    QWidget* page = dialog.Page(kScenePageId);
    ASSERT_NE(page, nullptr);
    const int index = dialog.Tabs()->indexOf(page);
    ASSERT_GE(index, 0);
    EXPECT_EQ(dialog.Tabs()->tabText(index).toStdString(), c.tab);
    EXPECT_EQ(LabelText(kSceneLabel).toStdString(), c.label);
    EXPECT_EQ(LabelText(kSceneNameLabel).toStdString(), "Evening lake");  // what the player plays
    EXPECT_EQ(Button(kAddSceneButton)->text().toStdString(), c.add);
    EXPECT_EQ(Button(kRemoveSceneButton)->text().toStdString(), c.remove);
    // The carried scene first, chosen, and not to be removed.
    const std::string carried = SceneName(LoadPlayerDocument(std::nullopt), {});
    EXPECT_EQ(Captions(), std::vector<std::string>{carried + "\n" + c.carried});
    EXPECT_EQ(Grid().currentRow(), 0);
    EXPECT_FALSE(Button(kRemoveSceneButton)->isEnabled());
    // The rotation is off by default, in turn.
    EXPECT_EQ(LabelText(kRotationLabel).toStdString(), c.rotation);
    EXPECT_EQ(Minutes()->text().toStdString(), c.never);
    EXPECT_EQ(Orders(), c.orders);
    EXPECT_EQ(Order()->currentIndex(), 0);
    // The scene shown for all monitors, then each monitor's own, then
    // those of the monitors not plugged in.
    EXPECT_EQ(MonitorEntries(), (std::vector<std::string>{c.allMonitors, "Virtual-1", "HDMI-1", c.notConnected}));
    EXPECT_EQ(MonitorList()->currentIndex(), 0);
    EXPECT_EQ(Button(kMonitorDefaultButton)->text().toStdString(), c.useDefault);
    EXPECT_FALSE(Button(kMonitorDefaultButton)->isEnabled());
    auto* perMonitor = qobject_cast<QCheckBox*>(dialog.Control(kRotationPerMonitorBox));
    ASSERT_NE(perMonitor, nullptr);
    EXPECT_EQ(perMonitor->text().toStdString(), c.perMonitor);
    EXPECT_FALSE(perMonitor->isChecked());
    for (int id :
         {kSceneLabel, kSceneNameLabel, kMonitorList, kSceneGrid, kAddSceneButton, kRemoveSceneButton,
          kMonitorDefaultButton, kRotationLabel, kRotationMinutesBox, kRotationOrderList, kRotationPerMonitorBox}) {
      EXPECT_EQ(dialog.Control(id)->parentWidget(), page) << id;
      EXPECT_TRUE(page->rect().contains(dialog.Control(id)->geometry())) << id;
    }
    dialog.Tabs()->setCurrentIndex(index);
    SaveScreenshot(dialog.grab().toImage(), "settings-scene-" + std::to_string(c.language));
  }
}

// The rotation's period and order start from their settings, and every
// change is written and applied at once; typing a number writes it once.
TEST_F(SceneTabTest, TheRotationControlsStoreTheirSettingsAndApplyThemAtOnce) {
  StoreSettings({{kLanguage, 0}, {kRotationMinutes, 15}, {kRotationOrder, 1}});
  EXPECT_EQ(Minutes()->value(), 15);
  EXPECT_EQ(Minutes()->text().toStdString(), "15 min");
  EXPECT_EQ(Order()->currentIndex(), 1);

  TypeMinutes("45");
  EXPECT_EQ(Settings(home_).Get(kRotationMinutes), 45);
  EXPECT_EQ(player_->calls, std::vector<std::string>{"ApplySceneRotation"});

  Order()->setCurrentIndex(0);
  emit Order()->activated(0);
  EXPECT_EQ(Settings(home_).Get(kRotationOrder), 0);
  EXPECT_EQ(player_->settings.Get(kRotationOrder), 0);  // what the player's next change reads

  // Down to 0: the rotation is off, and the box says so.
  TypeMinutes("1");
  QTest::keyClick(Minutes(), Qt::Key_Down);
  ProcessEvents();
  EXPECT_EQ(Settings(home_).Get(kRotationMinutes), 0);
  EXPECT_EQ(Minutes()->text().toStdString(), "never");
  EXPECT_EQ(player_->calls.size(), 4u);

  // Each monitor on its own, and back.
  auto* perMonitor = qobject_cast<QCheckBox*>(Dialog().Control(kRotationPerMonitorBox));
  for (const int32_t expected : {1, 0}) {
    perMonitor->click();
    EXPECT_EQ(Settings(home_).Get(kRotationPerMonitor), expected);
    EXPECT_EQ(player_->calls.back(), "ApplySceneRotation");
  }
  EXPECT_EQ(player_->calls.size(), 6u);
}

// The monitor chooser: a click sets the scene of the monitor chosen only
// (by its description's entry where it has one), the grid and the name
// follow the monitor chosen, and with "All monitors" a click makes every
// monitor show the scene.
TEST_F(SceneTabTest, AClickSetsTheSceneOfTheMonitorChosen) {
  StoreSettings({{kLanguage, 0}});
  player_->monitors = {{"LEFT", ""}, {"DP-3", "Maker Model 27 (DP-3)"}};
  SceneDocument night = MakeSampleDocument();
  night.root->Slides().erase(night.root->Slides().begin());
  std::string error;
  ASSERT_TRUE(KeepSceneCopy(WriteScene("night.kvr", WriteDocument(night)), UserScenesDirectory(), &error)) << error;
  ASSERT_TRUE(KeepSceneCopy(WriteScene("rain.kvr"), UserScenesDirectory(), &error)) << error;
  ASSERT_TRUE(SetMonitorScene(player_->settings, "Maker Model 27 (DP-3)", Kept("night.kvr").string()));
  ASSERT_EQ(Captions().size(), 3u);
  EXPECT_EQ(Captions()[1], "Night");
  EXPECT_EQ(Captions()[2], "Meadow");
  const std::string carried = SceneName(LoadPlayerDocument(std::nullopt), {});

  ChooseMonitor(2);  // DP-3: its own scene
  EXPECT_EQ(LabelText(kSceneNameLabel).toStdString(), "Night");
  EXPECT_EQ(Grid().currentRow(), 1);
  Click(Grid().item(2));
  EXPECT_EQ(Settings(home_).Get(kMonitorScenes), (TextTable{{"Maker Model 27 (DP-3)", Kept("rain.kvr").string()}}));
  EXPECT_EQ(StoredScene(), "");
  EXPECT_EQ(player_->calls, std::vector<std::string>{"SceneChosen"});
  EXPECT_EQ(LabelText(kSceneNameLabel).toStdString(), "Meadow");

  ChooseMonitor(1);  // LEFT: the default, the carried scene
  EXPECT_EQ(LabelText(kSceneNameLabel).toStdString(), carried);
  EXPECT_EQ(Grid().currentRow(), 0);
  Click(Grid().item(1));
  Click(Grid().item(0));  // the carried scene, for LEFT alone
  EXPECT_EQ(Settings(home_).Get(kMonitorScenes),
            (TextTable{{"LEFT", ""}, {"Maker Model 27 (DP-3)", Kept("rain.kvr").string()}}));
  EXPECT_EQ(Grid().currentRow(), 0);
  Click(Grid().item(1));
  EXPECT_EQ(Settings(home_).Get(kMonitorScenes).at("LEFT"), Kept("night.kvr").string());
  EXPECT_EQ(player_->calls.size(), 4u);

  ChooseMonitor(0);  // all monitors: the default
  EXPECT_EQ(LabelText(kSceneNameLabel).toStdString(), carried);
  EXPECT_EQ(Grid().currentRow(), 0);
  Click(Grid().item(2));
  EXPECT_EQ(StoredScene(), Kept("rain.kvr").string());
  EXPECT_TRUE(Settings(home_).Get(kMonitorScenes).empty());
  EXPECT_EQ(LabelText(kSceneNameLabel).toStdString(), "Meadow");

  // Every monitor shows it now.
  for (const int monitor : {1, 2}) {
    ChooseMonitor(monitor);
    EXPECT_EQ(Grid().currentRow(), 2) << monitor;
  }
  Dialog().Tabs()->setCurrentWidget(Dialog().Page(kScenePageId));
  SaveScreenshot(Dialog().grab().toImage(), "settings-scenes-monitor");
}

// A monitor that is not plugged in but has an entry is listed after the
// connected ones (an entry by a connected monitor's description is that
// monitor's); its entry can be changed, and "Use the default" drops it,
// and with it the monitor from the list. A connected monitor's entry goes
// the same way, and the monitor stays.
TEST_F(SceneTabTest, AMonitorNotPluggedInIsListedByItsEntryWhichCanBeChangedOrDropped) {
  StoreSettings({{kLanguage, 0}});
  player_->monitors = {{"LEFT", ""}, {"DP-3", "Maker Model 27 (DP-3)"}};
  std::string error;
  ASSERT_TRUE(KeepSceneCopy(WriteScene("rain.kvr"), UserScenesDirectory(), &error)) << error;
  ASSERT_TRUE(SetMonitorScene(player_->settings, "Maker Model 27 (DP-3)", Kept("rain.kvr").string()));
  ASSERT_TRUE(SetMonitorScene(player_->settings, "HDMI-2", ""));
  ASSERT_EQ(Captions().size(), 2u);
  const std::string carried = SceneName(LoadPlayerDocument(std::nullopt), {});
  EXPECT_EQ(MonitorEntries(), (std::vector<std::string>{"All monitors", "LEFT", "DP-3", "HDMI-2 (not connected)"}));

  ChooseMonitor(3);
  EXPECT_EQ(LabelText(kSceneNameLabel).toStdString(), carried);
  EXPECT_EQ(Grid().currentRow(), 0);
  EXPECT_TRUE(Button(kMonitorDefaultButton)->isEnabled());
  Click(Grid().item(1));
  EXPECT_EQ(Settings(home_).Get(kMonitorScenes),
            (TextTable{{"HDMI-2", Kept("rain.kvr").string()}, {"Maker Model 27 (DP-3)", Kept("rain.kvr").string()}}));
  EXPECT_EQ(LabelText(kSceneNameLabel).toStdString(), "Meadow");

  Button(kMonitorDefaultButton)->click();
  ProcessEvents();
  EXPECT_EQ(Settings(home_).Get(kMonitorScenes), (TextTable{{"Maker Model 27 (DP-3)", Kept("rain.kvr").string()}}));
  EXPECT_EQ(MonitorEntries(), (std::vector<std::string>{"All monitors", "LEFT", "DP-3"}));
  EXPECT_EQ(MonitorList()->currentIndex(), 0);
  EXPECT_FALSE(Button(kMonitorDefaultButton)->isEnabled());

  ChooseMonitor(1);  // LEFT has no entry of its own
  EXPECT_FALSE(Button(kMonitorDefaultButton)->isEnabled());
  ChooseMonitor(2);  // DP-3 by its description's entry
  EXPECT_EQ(LabelText(kSceneNameLabel).toStdString(), "Meadow");
  Button(kMonitorDefaultButton)->click();
  ProcessEvents();
  EXPECT_TRUE(Settings(home_).Get(kMonitorScenes).empty());
  EXPECT_EQ(MonitorEntries(), (std::vector<std::string>{"All monitors", "LEFT", "DP-3"}));
  EXPECT_EQ(MonitorList()->currentIndex(), 2);
  EXPECT_EQ(LabelText(kSceneNameLabel).toStdString(), carried);
  EXPECT_EQ(player_->calls, (std::vector<std::string>{"SceneChosen", "SceneChosen", "SceneChosen"}));
}

TEST_F(SceneTabTest, AddOffersScenesAndExecutablesAndClickingAPreviewMakesItTheWallpaper) {
  StoreSettings({{kLanguage, 0}});
  QFileDialog* files = OpenFileDialog();
  ASSERT_NE(files, nullptr);
  EXPECT_TRUE(files->isVisible());
  EXPECT_EQ(files->windowTitle().toStdString(), "Add Scenes");
  EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFiles);
  EXPECT_EQ(files->nameFilters(),
            (QStringList{"Scene documents, Wallpaper executables (*.kvr *.exe)", "Scene documents (*.kvr)",
                         "Wallpaper executables (*.exe)", "All files (*)"}));
  const auto scene = WriteScene("rain.kvr");
  files->selectFile(QString::fromStdString(scene.string()));
  static_cast<QDialog*>(files)->accept();  // as its Open button does
  ProcessEvents();

  // Added, not yet chosen.
  EXPECT_TRUE(std::filesystem::exists(Kept("rain.kvr")));
  EXPECT_EQ(StoredScene(), "");
  EXPECT_TRUE(player_->calls.empty());
  ASSERT_EQ(Grid().count(), 2);
  EXPECT_EQ(Grid().item(1)->text().toStdString(), "Meadow");

  // A click makes it the wallpaper, as `glimmerdeck set` does.
  Click(Grid().item(1));
  EXPECT_EQ(StoredScene(), Kept("rain.kvr").string());
  EXPECT_EQ(player_->calls, std::vector<std::string>{"SceneChosen"});
  EXPECT_EQ(LabelText(kSceneNameLabel).toStdString(), "Meadow");
  EXPECT_EQ(Grid().currentRow(), 1);
  EXPECT_TRUE(Button(kRemoveSceneButton)->isEnabled());
  Click(Grid().item(1));  // the scene that plays already: nothing to do
  EXPECT_EQ(player_->calls.size(), 1u);

  // The carried scene's preview empties the setting; the copy stays.
  player_->calls.clear();
  Click(Grid().item(0));
  EXPECT_EQ(StoredScene(), "");
  EXPECT_EQ(player_->calls, std::vector<std::string>{"SceneChosen"});
  EXPECT_EQ(LabelText(kSceneNameLabel).toStdString(), "Evening lake");
  EXPECT_TRUE(std::filesystem::exists(Kept("rain.kvr")));
}

TEST_F(SceneTabTest, ADamagedFileIsExplainedAndTheOthersAreAdded) {
  StoreSettings({{kLanguage, 0}});
  Settings(home_).Set(kScene, "/earlier/choice.kvr");
  player_ = std::make_unique<RecordingPlayer>(home_);
  QFileDialog* files = OpenFileDialog();
  ASSERT_NE(files, nullptr);
  const auto damaged = WriteScene("damaged.kvr", {'K', 'V', 'R', ' ', 'v'});
  const auto good = WriteScene("good.kvr");
  files->selectFile(
      QStringLiteral("\"%1\" \"%2\"")
          .arg(QString::fromStdString(damaged.filename().string()), QString::fromStdString(good.filename().string())));
  files->setDirectory(QString::fromStdString(damaged.parent_path().string()));
  static_cast<QDialog*>(files)->accept();  // as its Open button does
  ProcessEvents();

  QMessageBox* box = ErrorBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->windowTitle().toStdString(), "Scene");
  EXPECT_TRUE(box->text().contains("Cannot open file: Wrong file format.")) << box->text().toStdString();
  EXPECT_TRUE(box->text().contains("damaged.kvr")) << box->text().toStdString();
  EXPECT_EQ(StoredScene(), "/earlier/choice.kvr");
  EXPECT_TRUE(player_->calls.empty());
  EXPECT_FALSE(std::filesystem::exists(Kept("damaged.kvr")));
  EXPECT_TRUE(std::filesystem::exists(Kept("good.kvr")));
  EXPECT_EQ(Grid().count(), 2);
}

// Files dropped from a file manager join the library; their previews arrive
// from the background; "Remove" takes the chosen scene out and the carried
// one plays.
TEST_F(SceneTabTest, ADroppedFileIsAddedWithItsPreviewAndRemoveTakesItOut) {
  StoreSettings({{kLanguage, 0}});
  const auto scene = WriteScene("storm.kvr");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(scene.string())), QUrl("https://example.org/x.kvr")});
  const QPoint at = Grid().viewport()->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(Grid().viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(Grid().viewport(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  ASSERT_TRUE(std::filesystem::exists(Kept("storm.kvr")));
  QListWidgetItem* item = Grid().ItemOf(Kept("storm.kvr"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text().toStdString(), "Meadow");
  EXPECT_EQ(ErrorBox(), nullptr);

  // The preview replaces the grey stand-in once the child has made it.
  const auto centre = [&] {
    return item->icon().pixmap(SceneGrid::kPreviewSize).toImage().pixel(SceneGrid::kPreviewSize.width() / 2, 50);
  };
  const QRgb waiting = centre();
  EXPECT_TRUE(WaitUntil([&] { return centre() != waiting; }));
  Dialog().Tabs()->setCurrentWidget(Dialog().Page(kScenePageId));
  SaveScreenshot(Dialog().grab().toImage(), "settings-scenes-added");

  Click(item);
  ASSERT_EQ(StoredScene(), Kept("storm.kvr").string());
  player_->calls.clear();
  Button(kRemoveSceneButton)->click();
  EXPECT_FALSE(std::filesystem::exists(Kept("storm.kvr")));
  EXPECT_EQ(StoredScene(), "");
  EXPECT_EQ(player_->calls, std::vector<std::string>{"SceneChosen"});
  EXPECT_EQ(Grid().count(), 1);
  EXPECT_EQ(Grid().currentRow(), 0);
  EXPECT_FALSE(Button(kRemoveSceneButton)->isEnabled());
  SaveScreenshot(Dialog().grab().toImage(), "settings-scenes-removed");
}

TEST_F(SceneTabTest, APreviewOfAFileOffersUseAsWallpaperFirst) {
  struct Case {
    int32_t language;
    const char* text;
  };
  for (const Case& c : {Case{0, "Use as wallpaper"}, Case{1, "Als Hintergrund verwenden"},
                        Case{2, "Utiliser comme fond d\u2019écran"}}) {
    SCOPED_TRACE(c.language);
    ui_.reset();
    StoreSettings({{kLanguage, c.language}});
    player_->previewedFile = true;
    const auto menu = Ui().BuildWindowMenu({{IconCommand::NewFolder}, {IconCommand::Settings}});
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[0]->text().toStdString(), c.text);
    EXPECT_EQ(menu->actions()[0]->data().toInt(), TrayUi::kUseAsWallpaperAction);
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
    // Where no icons are drawn the menu holds the command alone.
    const auto alone = Ui().BuildWindowMenu({});
    ASSERT_EQ(alone->actions().size(), 1);
    EXPECT_EQ(alone->actions()[0]->text().toStdString(), c.text);
  }
  // The desktop player's own menu has no such entry.
  player_->previewedFile = false;
  EXPECT_EQ(Ui().BuildWindowMenu({{IconCommand::NewFolder}})->actions().size(), 1);
  EXPECT_TRUE(Ui().BuildWindowMenu({})->isEmpty());

  // Chosen: the player does it; what went wrong is shown.
  player_->previewedFile = true;
  Ui().OnWindowMenuChoice(TrayUi::kUseAsWallpaperAction, nullptr);
  EXPECT_EQ(player_->calls, std::vector<std::string>{"UseAsWallpaper"});
  const auto errorBox = [] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == "sceneError" && widget->isVisible()) return qobject_cast<QMessageBox*>(widget);
    }
    return static_cast<QMessageBox*>(nullptr);
  };
  EXPECT_EQ(errorBox(), nullptr);
  player_->useAsWallpaperError = "the scene cannot be kept";
  Ui().OnWindowMenuChoice(TrayUi::kUseAsWallpaperAction, nullptr);
  QMessageBox* box = errorBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text().toStdString(), "the scene cannot be kept");
  box->close();  // deletes itself
}

}  // namespace
}  // namespace gd
