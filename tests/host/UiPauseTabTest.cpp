// The settings dialog's pause page: its four boxes start from the pause rule
// settings, write them at once and tell the player, in every language.

#include <QCheckBox>
#include <QTabWidget>

#include "host/MenuCommands.h"
#include "host/SettingsDialog.h"
#include "tests/host/UiTestFixture.h"

namespace gd {
namespace {

struct PauseBoxCase {
  int id;
  const SettingValue& setting;
  bool byDefault;
};
const PauseBoxCase kBoxes[] = {
    {kPauseFullscreenBox, kPauseFullscreen, true},
    {kPauseMaximizedBox, kPauseMaximized, false},
    {kPauseLockedBox, kPauseLocked, true},
    {kPauseOnBatteryBox, kPauseOnBattery, false},
};

class PauseTabTest : public UiTest {
 protected:
  SettingsDialog& Dialog() {
    Ui().CreateSettingsDialog(false);
    return *Ui().Dialog();
  }
  QCheckBox* Box(int id) { return qobject_cast<QCheckBox*>(Dialog().Control(id)); }
};

TEST_F(PauseTabTest, TheBoxesSitOnTheirOwnPageAfterTheIconsOne) {
  SettingsDialog& dialog = Dialog();
  QWidget* page = dialog.Page(kPausePageId);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->property("dialogId").toInt(), kPausePageId);
  EXPECT_GT(dialog.Tabs()->indexOf(page), dialog.Tabs()->indexOf(dialog.Page(kIconsPageId)));
  const QCheckBox* first = Box(kPauseFullscreenBox);
  ASSERT_NE(first, nullptr);
  for (const PauseBoxCase& c : kBoxes) {
    QCheckBox* box = Box(c.id);
    ASSERT_NE(box, nullptr) << c.id;
    EXPECT_EQ(box->parentWidget(), page) << c.id;
    EXPECT_EQ(box->x(), first->x()) << c.id;
    EXPECT_EQ(box->width(), first->width()) << c.id;
  }
  // Evenly apart (within a pixel of rounding), in order from the top, none over another.
  const int step = Box(kPauseMaximizedBox)->y() - first->y();
  EXPECT_GE(step, first->height());
  for (size_t i = 1; i < std::size(kBoxes); ++i) {
    EXPECT_NEAR(Box(kBoxes[i].id)->y() - Box(kBoxes[i - 1].id)->y(), step, 1) << kBoxes[i].id;
  }
}

TEST_F(PauseTabTest, TheBoxesRoundTripTheSettingsAndApplyAtOnce) {
  Dialog();
  for (const PauseBoxCase& c : kBoxes)
    EXPECT_EQ(Box(c.id)->isChecked(), c.byDefault) << c.setting.name;
  for (const PauseBoxCase& c : kBoxes) {
    SCOPED_TRACE(c.setting.name);
    player_->calls.clear();
    Box(c.id)->click();
    EXPECT_EQ(Stored(c.setting), c.byDefault ? 0 : 1);
    EXPECT_EQ(player_->settings.Get(c.setting),
              c.byDefault ? 0 : 1);  // what the player weighs next
    EXPECT_EQ(player_->calls, std::vector<std::string>{"ApplyPauseRules"});
  }
  // A dialog made from the stored values shows them.
  ui_.reset();
  player_ = std::make_unique<RecordingPlayer>(home_);
  Dialog();
  for (const PauseBoxCase& c : kBoxes)
    EXPECT_EQ(Box(c.id)->isChecked(), !c.byDefault) << c.setting.name;
}

TEST_F(PauseTabTest, TheTabAndBoxesSpeakTheChosenLanguage) {
  struct Case {
    int language;
    const char* name;
    std::vector<std::string> texts;  // the tab, then the boxes
  };
  const Case cases[] = {
      {0,
       "english",
       {"Pause", "Under a fullscreen window", "Under maximized windows",
        "While the screen is locked", "On battery power"}},
      {1,
       "german",
       {"Pause", "Unter Vollbildfenstern", "Unter maximierten Fenstern",
        "Bei gesperrtem Bildschirm", "Im Akkubetrieb"}},
      {2,
       "french",
       {"Pause", "Sous une fenêtre plein écran", "Sous des fenêtres agrandies", "Écran verrouillé",
        "Sur batterie"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui_.reset();
    StoreSettings({{kLanguage, c.language}});
    SettingsDialog& dialog = Dialog();
    QTabWidget* tabs = dialog.Tabs();
    std::vector<std::string> texts{
        tabs->tabText(tabs->indexOf(dialog.Page(kPausePageId))).toStdString()};
    for (const PauseBoxCase& box : kBoxes) texts.push_back(Box(box.id)->text().toStdString());
    EXPECT_EQ(texts, c.texts);
    // Every box shows its whole text, and the last one is not cut off by the page.
    for (const PauseBoxCase& box : kBoxes) {
      QCheckBox* check = Box(box.id);
      EXPECT_LE(check->sizeHint().width(), check->width()) << check->text().toStdString();
      EXPECT_LE(check->geometry().bottom(), dialog.Page(kPausePageId)->height())
          << check->text().toStdString();
    }
    tabs->setCurrentWidget(dialog.Page(kPausePageId));
    SaveScreenshot(dialog.grab().toImage(), std::string("settings-") + c.name + "-pause");
  }
}

}  // namespace
}  // namespace gd
