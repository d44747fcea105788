// The "Scene" tab: the name of the scene played, "Choose…" with its file
// dialog and "Carried scene", in the three languages; and a preview's
// "Use as wallpaper" at the top of its window menu.

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <cstdlib>

#include "host/MenuCommands.h"
#include "host/SceneClasses.h"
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
    // The chosen scenes' copies go into the test's own data folder.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data) oldData_ = data;
    hadData_ = data != nullptr;
    setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
  }
  void TearDown() override {
    if (hadData_) {
      setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    UiTest::TearDown();
  }

  SettingsDialog& Dialog() {
    Ui().CreateSettingsDialog(false);
    return *Ui().Dialog();
  }
  QString LabelText(int id) { return qobject_cast<QLabel*>(Dialog().Control(id))->text(); }
  QPushButton* Button(int id) { return qobject_cast<QPushButton*>(Dialog().Control(id)); }
  std::string StoredScene() { return Settings(home_).Get(kScene); }

  // Writes a scene document (the sample, whose first slide is "Meadow").
  std::filesystem::path WriteScene(const std::string& name, std::vector<uint8_t> bytes = {}) {
    if (bytes.empty()) bytes = WriteDocument(MakeSampleDocument());
    const auto path = home_ / "in" / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Clicks "Choose…" and picks `file` in the file dialog it opens.
  QFileDialog* OpenFileDialog() {
    Button(kChooseSceneButton)->click();
    return Dialog().findChild<QFileDialog*>(QStringLiteral("sceneFileDialog"));
  }

  std::string oldData_;
  bool hadData_ = false;
};

TEST_F(SceneTabTest, TheTabShowsTheSceneAndItsButtonsInEveryLanguage) {
  struct Case {
    int32_t language;
    const char *tab, *label, *choose, *carried;
  };
  for (const Case& c : {Case{0, "Scene", "Scene:", "Choose\u2026", "Carried scene"},
                        Case{1, "Szene", "Szene:", "Auswählen\u2026", "Standardszene"},
                        Case{2, "Scène", "Scène\u00a0:", "Choisir\u2026", "Scène intégrée"}}) {
    SCOPED_TRACE(c.language);
    ui_.reset();
    StoreSettings({{kLanguage, c.language}});
    SettingsDialog& dialog = Dialog();
    QWidget* page = dialog.Page(kScenePageId);
    ASSERT_NE(page, nullptr);
    const int index = dialog.Tabs()->indexOf(page);
    ASSERT_GE(index, 0);
    EXPECT_EQ(dialog.Tabs()->tabText(index).toStdString(), c.tab);
    EXPECT_EQ(LabelText(kSceneLabel).toStdString(), c.label);
    EXPECT_EQ(LabelText(kSceneNameLabel).toStdString(), "Evening lake");  // what the player plays
    EXPECT_EQ(Button(kChooseSceneButton)->text().toStdString(), c.choose);
    EXPECT_EQ(Button(kCarriedSceneButton)->text().toStdString(), c.carried);
    for (int id : {kSceneLabel, kSceneNameLabel, kChooseSceneButton, kCarriedSceneButton}) {
      EXPECT_EQ(dialog.Control(id)->parentWidget(), page) << id;
      EXPECT_TRUE(page->rect().contains(dialog.Control(id)->geometry())) << id;
    }
    dialog.Tabs()->setCurrentIndex(index);
    SaveScreenshot(dialog.grab().toImage(), "settings-scene-" + std::to_string(c.language));
  }
}

TEST_F(SceneTabTest, ChooseOffersScenesAndExecutablesAndMakesTheFileTheWallpaper) {
  StoreSettings({{kLanguage, 0}});
  QFileDialog* files = OpenFileDialog();
  ASSERT_NE(files, nullptr);
  EXPECT_TRUE(files->isVisible());
  EXPECT_EQ(files->windowTitle().toStdString(), "Choose a Scene");
  EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(files->nameFilters(),
            (QStringList{"Scene documents, Wallpaper executables (*.kvr *.exe)", "Scene documents (*.kvr)",
                         "Wallpaper executables (*.exe)", "All files (*)"}));
  const auto scene = WriteScene("rain.kvr");
  files->selectFile(QString::fromStdString(scene.string()));
  static_cast<QDialog*>(files)->accept();  // as its Open button does
  ProcessEvents();

  const auto copy = home_ / "data" / "glimmerdeck" / "scenes" / "rain.kvr";
  EXPECT_TRUE(std::filesystem::exists(copy));
  EXPECT_EQ(StoredScene(), copy.string());
  EXPECT_EQ(player_->calls, std::vector<std::string>{"SceneChosen"});
  EXPECT_EQ(LabelText(kSceneNameLabel).toStdString(), "Meadow");

  // "Carried scene" empties the setting; the player plays its own scene again.
  player_->calls.clear();
  Button(kCarriedSceneButton)->click();
  EXPECT_EQ(StoredScene(), "");
  EXPECT_EQ(player_->calls, std::vector<std::string>{"SceneChosen"});
  EXPECT_EQ(LabelText(kSceneNameLabel).toStdString(), "Evening lake");
  EXPECT_TRUE(std::filesystem::exists(copy));  // the copy stays for another time
}

TEST_F(SceneTabTest, ADamagedFileIsExplainedAndChangesNothing) {
  StoreSettings({{kLanguage, 0}});
  Settings(home_).Set(kScene, "/earlier/choice.kvr");
  player_ = std::make_unique<RecordingPlayer>(home_);
  QFileDialog* files = OpenFileDialog();
  ASSERT_NE(files, nullptr);
  const auto damaged = WriteScene("damaged.kvr", {'K', 'V', 'R', ' ', 'v'});
  files->selectFile(QString::fromStdString(damaged.string()));
  static_cast<QDialog*>(files)->accept();  // as its Open button does
  ProcessEvents();

  auto* box = Dialog().findChild<QMessageBox*>(QStringLiteral("sceneError"));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->windowTitle().toStdString(), "Scene");
  EXPECT_TRUE(box->text().contains("Cannot open file: Wrong file format.")) << box->text().toStdString();
  EXPECT_EQ(StoredScene(), "/earlier/choice.kvr");
  EXPECT_TRUE(player_->calls.empty());
  EXPECT_FALSE(std::filesystem::exists(home_ / "data" / "glimmerdeck" / "scenes"));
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
