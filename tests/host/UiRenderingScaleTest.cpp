// The "Screen" tab's rendering scale list: its place, its texts in the three
// languages, and its round trip through the settings to the player.

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

#include "host/MenuCommands.h"
#include "host/SettingsDialog.h"
#include "tests/host/UiTestFixture.h"

namespace gd {
namespace {

// The helpers look the dialog and the list up again on each call instead of keeping pointers. They
// therefore go on working after a test resets ui_, when the next call builds a new interface over
// the current player_. The tests also rely on repeated calls reaching the same dialog while ui_
// lives.
class RenderingScaleListTest : public UiTest {
 protected:
  SettingsDialog& Dialog() {
    Ui().CreateSettingsDialog(false);
    return *Ui().Dialog();
  }
  QComboBox* List() { return qobject_cast<QComboBox*>(Dialog().Control(kRenderScaleList)); }
  // Acts as a user's pick: setCurrentIndex alone changes the shown entry but does not emit
  // activated, so the signal is sent by hand.
  void Choose(int index) {
    List()->setCurrentIndex(index);
    emit List()->activated(index);
  }
  std::vector<std::string> Entries() {
    std::vector<std::string> entries;
    for (int i = 0; i < List()->count(); ++i) entries.push_back(List()->itemText(i).toStdString());
    return entries;
  }
};

TEST_F(RenderingScaleListTest, TheListSitsOnTheScreenTabInEveryLanguage) {
  struct Case {
    int32_t language;
    const char *tab, *label, *automatic;
  };
  for (const Case& c : {Case{0, "Screen", "Rendering scale", "Automatic"},
                        Case{1, "Bildschirm", "Darstellungsgröße", "Automatisch"},
                        Case{2, "Écran", "Échelle du rendu", "Automatique"}}) {
    SCOPED_TRACE(c.language);
    // The old interface refers to the player that StoreSettings is about to replace, and Ui()
    // builds a new one only when ui_ is empty. Without the reset the second case would still show
    // the first case's language.
    ui_.reset();
    StoreSettings({{kLanguage, c.language}});
    SettingsDialog& dialog = Dialog();
    QWidget* page = dialog.Page(kScreenPageId);
    ASSERT_NE(page, nullptr);
    // Indices count from 0, so this is the third tab.
    EXPECT_EQ(dialog.Tabs()->widget(2), page);
    EXPECT_EQ(dialog.Tabs()->tabText(2).toStdString(), c.tab);
    auto* label = qobject_cast<QLabel*>(dialog.Control(kRenderScaleLabel));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parentWidget(), page);
    EXPECT_EQ(label->text().toStdString(), c.label);
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->parentWidget(), page);
    // Just the first entry is translated; the percentages read the same in the three languages.
    EXPECT_EQ(Entries(), (std::vector<std::string>{c.automatic, "100 %", "75 %", "50 %"}));
    // Side by side on one row, the label left of the list.
    EXPECT_EQ(label->geometry().top(), List()->geometry().top());
    EXPECT_LT(label->geometry().right(), List()->geometry().left());
    // Brings the page to the front, so that the picture shows it and not another tab.
    dialog.Tabs()->setCurrentIndex(2);
    SaveScreenshot(dialog.grab().toImage(), "settings-screen-" + std::to_string(c.language));
  }
}

TEST_F(RenderingScaleListTest, AChoiceIsStoredAppliedAtOnceAndShownNextTime) {
  StoreSettings({{kLanguage, 0}});
  EXPECT_EQ(List()->currentIndex(), 0);  // automatic by default
  struct Case {
    int entry;
    int32_t stored;
  };
  // The entry's index is not what is stored: entry 3 reads "50 %", stores 50 and sends
  // "ApplyRenderingScale 50", while entry 0 stores 0 for automatic. Starting at 3 makes each case
  // differ from the entry shown before it.
  for (const Case& c : {Case{3, 50}, Case{2, 75}, Case{1, 100}, Case{0, 0}}) {
    // Drops whatever was recorded earlier, since the comparison below expects exactly one call.
    player_->calls.clear();
    Choose(c.entry);
    EXPECT_EQ(Stored(kRenderingScale), c.stored) << c.entry;
    EXPECT_EQ(player_->calls,
              std::vector<std::string>{"ApplyRenderingScale " + std::to_string(c.stored)});
    // A new dialog (a new start) shows the stored choice.
    ui_.reset();
    // Replaced after ui_ is gone, because the interface holds a reference to the player. The new
    // player reads its settings from the same directory.
    player_ = std::make_unique<RecordingPlayer>(home_);
    EXPECT_EQ(List()->currentIndex(), c.entry);
  }
}

TEST_F(RenderingScaleListTest, AHandEditedValueSelectsNothingAndChangesNothing) {
  StoreSettings({{kLanguage, 0}, {kRenderingScale, 33}});
  // 33 is none of the list's values 0, 100, 75 and 50, so no entry is selected and Qt reports -1.
  EXPECT_EQ(List()->currentIndex(), -1);
  // Even an activation without an entry must leave the stored 33 alone and send the player
  // nothing.
  emit List()->activated(-1);
  EXPECT_EQ(Stored(kRenderingScale), 33);
  EXPECT_TRUE(player_->calls.empty());
}

}  // namespace
}  // namespace gd
