// The settings dialog: its controls and their ids, its state at start from
// the settings, every control's command, language switching, hiding, and
// the fallback to English.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "host/MenuCommands.h"
#include "host/SettingsDialog.h"
#include "tests/host/UiTestFixture.h"

namespace gd {
namespace {

// Keys of the texts that belong to no control.
constexpr int kTitle = -1, kFirstTab = -2, kSecondTab = -3;

// The tests reach the dialog through Ui() and find its controls by id, so none depends on how the
// dialog names or stores its widgets. The dialog takes its state when it is created, which is why
// tests call StoreSettings before the first Dialog(), Get() or Texts(), and reset ui_ when they
// need a dialog built again from other settings.
class DialogTest : public UiTest {
 protected:
  // The flag forces the dialog to show; false does not promise a hidden one, since the stored
  // kShowDialog setting can still show it. Repeated calls return the same dialog for as long as
  // ui_ lives, so the helpers below can call this freely.
  SettingsDialog& Dialog(bool show = true) {
    Ui().CreateSettingsDialog(show);
    return *Ui().Dialog();
  }
  template <class W>
  W* Get(int id) {
    // The cast gives null both for an id without a control and for a control of another class, so
    // the one check below covers both.
    auto* control = qobject_cast<W*>(Dialog(false).Control(id));
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in a
    // function that returns a pointer.
    EXPECT_NE(control, nullptr) << id;
    return control;
  }
  QComboBox* List(int id) { return Get<QComboBox>(id); }
  QCheckBox* Box(int id) { return Get<QCheckBox>(id); }
  // The user chooses entry `index` of a list (also the one already selected).
  void Choose(int id, int index) {
    QComboBox* list = List(id);
    // setCurrentIndex alone never emits activated, the signal Qt keeps for a user's choice, so the
    // next line emits it by hand. That also covers choosing the current entry again, where
    // setCurrentIndex changes nothing.
    list->setCurrentIndex(index);
    emit list->activated(index);
  }
  std::vector<std::string> Entries(int id) {
    std::vector<std::string> entries;
    for (int i = 0; i < List(id)->count(); ++i) entries.push_back(List(id)->itemText(i).toStdString());
    return entries;
  }
  // Every text the dialog shows, by control id (kTitle and the two tabs apart).
  std::map<int, std::string> Texts() {
    // Thirteen texts are gathered: the title, two tabs, three labels and seven buttons. The maps
    // are compared whole, so a text added here needs an entry in all three language tables below.
    // The span box and the third tab are left out and have their own test.
    SettingsDialog& dialog = Dialog(false);
    std::map<int, std::string> texts{{kTitle, dialog.windowTitle().toStdString()},
                                     {kFirstTab, dialog.Tabs()->tabText(0).toStdString()},
                                     {kSecondTab, dialog.Tabs()->tabText(1).toStdString()}};
    for (int id : {kPriorityLabel, kPositionLabel, kLanguageLabel}) texts[id] = Get<QLabel>(id)->text().toStdString();
    // Check boxes and push buttons both derive from QAbstractButton, so one loop can read the text
    // of either kind.
    for (int id : {kNoStartupDialogBox, kShowIconsBox, kIconSmoothingBox, kAutorunBox, kMoreWallpapersButton,
                   kFaqButton, kHideButton})
      texts[id] = Get<QAbstractButton>(id)->text().toStdString();
    return texts;
  }
};

// The English table serves a fresh user and the switch back from French. The apostrophe and the
// ellipsis are single typographic characters; an ASCII ' or three dots would not compare equal.
const std::map<int, std::string> kEnglishTexts = {
    {kTitle, "Settings"},
    {kFirstTab, "Animation"},
    {kSecondTab, "Icons"},
    {kPriorityLabel, "Execution priority:"},
    {kPositionLabel, "Picture position:"},
    {kLanguageLabel, "Language:"},
    {kNoStartupDialogBox, "Don\u2019t show this at startup"},
    {kShowIconsBox, "Show desktop icons"},
    {kIconSmoothingBox, "Enable icon smoothing"},
    {kAutorunBox, "Autorun on desktop startup"},
    {kMoreWallpapersButton, "Get more wallpapers\u2026"},
    {kFaqButton, "Open FAQ"},
    {kHideButton, "Hide this window"},
};
// Besides being compared directly, this table is copied by the fallback test, which replaces two
// of its entries with English ones.
const std::map<int, std::string> kGermanTexts = {
    {kTitle, "Einstellungen"},
    {kFirstTab, "Animation"},
    {kSecondTab, "Symbole"},
    {kPriorityLabel, "Priorität:"},
    {kPositionLabel, "Bildposition:"},
    {kLanguageLabel, "Sprache:"},
    {kNoStartupDialogBox, "Beim Start nicht anzeigen"},
    {kShowIconsBox, "Desktopsymbole anzeigen"},
    {kIconSmoothingBox, "Symbole glätten"},
    {kAutorunBox, "Mit dem Desktop starten"},
    {kMoreWallpapersButton, "Weitere Hintergründe\u2026"},
    {kFaqButton, "Häufige Fragen"},
    {kHideButton, "Fenster ausblenden"},
};
// French puts a space before the colon, and here it is the no-break space U+00A0. An ordinary
// space looks the same in a failure message but does not match.
const std::map<int, std::string> kFrenchTexts = {
    {kTitle, "Paramètres"},
    {kFirstTab, "Animation"},
    {kSecondTab, "Icônes"},
    {kPriorityLabel, "Priorité\u00a0:"},
    {kPositionLabel, "Ajustement\u00a0:"},
    {kLanguageLabel, "Langue\u00a0:"},
    {kNoStartupDialogBox, "Ne pas afficher au démarrage"},
    {kShowIconsBox, "Afficher les icônes du bureau"},
    {kIconSmoothingBox, "Lisser les icônes"},
    {kAutorunBox, "Lancer avec le bureau"},
    {kMoreWallpapersButton, "Plus de fonds d\u2019écran\u2026"},
    {kFaqButton, "Ouvrir la FAQ"},
    {kHideButton, "Masquer cette fenêtre"},
};

TEST_F(DialogTest, EveryControlCarriesItsIdOnItsPage) {
  SettingsDialog& dialog = Dialog(false);
  struct Case {
    int id;
    const char* kind;
    QWidget* page;  // null: the dialog itself
  };
  // A null page stands for a control placed directly on the dialog, which stays visible whichever
  // tab is open. The language list is one of these, while the priority list sits on the animation
  // page.
  for (const Case& c : {Case{kTabControl, "QTabWidget", nullptr}, Case{kLanguageLabel, "QLabel", nullptr},
                        Case{kLanguageList, "QComboBox", nullptr}, Case{kMoreWallpapersButton, "QPushButton", nullptr},
                        Case{kFaqButton, "QPushButton", nullptr}, Case{kHideButton, "QPushButton", nullptr},
                        Case{kNoStartupDialogBox, "QCheckBox", nullptr}, Case{kAutorunBox, "QCheckBox", nullptr},
                        Case{kPriorityLabel, "QLabel", dialog.Page(kAnimationPageId)},
                        Case{kPriorityList, "QComboBox", dialog.Page(kAnimationPageId)},
                        Case{kPositionLabel, "QLabel", dialog.Page(kAnimationPageId)},
                        Case{kPositionList, "QComboBox", dialog.Page(kAnimationPageId)},
                        Case{kShowIconsBox, "QCheckBox", dialog.Page(kIconsPageId)},
                        Case{kIconSmoothingBox, "QCheckBox", dialog.Page(kIconsPageId)},
                        Case{kSpanMonitorsBox, "QCheckBox", dialog.Page(kScreenPageId)}}) {
    QWidget* control = dialog.Control(c.id);
    ASSERT_NE(control, nullptr) << c.id;
    // The class name must match exactly. This is stricter than the cast in Get(), which would also
    // accept a subclass.
    EXPECT_STREQ(control->metaObject()->className(), c.kind) << c.id;
    EXPECT_EQ(control->parentWidget(), c.page ? c.page : &dialog) << c.id;
  }
  // The order matters as well as the count, because other tests open and read tabs by number: 0
  // for animation, 1 for icons, 2 for the screen.
  EXPECT_EQ(dialog.Tabs()->count(), 5);
  EXPECT_EQ(dialog.Tabs()->widget(0), dialog.Page(kAnimationPageId));
  EXPECT_EQ(dialog.Tabs()->widget(1), dialog.Page(kIconsPageId));
  EXPECT_EQ(dialog.Tabs()->widget(2), dialog.Page(kScreenPageId));
  EXPECT_EQ(dialog.Tabs()->widget(3), dialog.Page(kPausePageId));
  EXPECT_EQ(dialog.Tabs()->widget(4), dialog.Page(kScenePageId));
  // The banner across the top, the tabs below it.
  const auto* banner = dialog.findChild<QLabel*>("banner");
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->geometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(banner->width(), dialog.width());
  // bottom() of a QRect is the last row inside it, not the row after. A banner 60 pixels high at
  // the top has bottom 59, so tabs starting at 60 pass.
  EXPECT_LE(banner->geometry().bottom(), dialog.Tabs()->geometry().top());
  EXPECT_NE(dialog.findChild<QFrame*>("etchedLine"), nullptr);
}

// Every tab's caption is shown whole in every language: no tab lies past
// the bar's end behind scroll arrows, none is cut or shortened.
TEST_F(DialogTest, EveryTabIsVisibleAtOnceInEveryLanguage) {
  for (int32_t language : {0, 1, 2}) {
    SCOPED_TRACE(language);
    // The old interface goes first, so that Dialog(true) builds a new dialog in the stored
    // language and does not retext the one from the previous round.
    ui_.reset();
    StoreSettings({{kLanguage, language}});
    // The dialog has to be shown: a child of a hidden window reports isVisible() as false, and Qt
    // may put off the layout that the measurements below rely on until then.
    SettingsDialog& dialog = Dialog(true);
    EXPECT_TRUE(dialog.Tabs()->tabBar()->isVisible());
    QTabBar* bar = dialog.Tabs()->tabBar();
    ASSERT_EQ(bar->count(), 5);
    EXPECT_TRUE(dialog.rect().contains(dialog.Tabs()->geometry()));
    for (int i = 0; i < bar->count(); ++i) {
      SCOPED_TRACE(bar->tabText(i).toStdString());
      const QRect tab = bar->tabRect(i);
      // A tab scrolled out of reach still has a rectangle, but one that lies partly or wholly
      // outside the bar, so comparing rectangles finds it.
      EXPECT_TRUE(bar->rect().contains(tab)) << tab.x() << "+" << tab.width() << " in " << bar->width();
      EXPECT_TRUE(dialog.Tabs()->rect().contains(bar->geometry()));
      // The tab must be wider than its caption drawn in the bar's own font. A shortened caption
      // would sit in a tab narrower than the full text.
      EXPECT_GT(tab.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)));
    }
  }
}

TEST_F(DialogTest, TheDialogStartsFromTheSettings) {
  // Each value differs from what a fresh user gets in the next test, so a control that ignored its
  // setting would show up. For the lists, the stored number is also the index of the entry:
  // kSleepTime 2 selects the third, "Basse".
  StoreSettings({{kPicPos, 1}, {kIconSmoothing, 1}, {kSleepTime, 2}, {kLanguage, 2}, {kShowDialog, 0}});
  ASSERT_TRUE(player_->settings.SetAutostart(true, Executable()));
  // Icon visibility comes from the player's current state, not from a stored setting, so it is set
  // on the player before the dialog is created.
  player_->iconsVisible = false;
  Dialog(false);
  EXPECT_EQ(Texts(), kFrenchTexts);
  EXPECT_EQ(Entries(kLanguageList), (std::vector<std::string>{"English", "Deutsch", "Français"}));
  EXPECT_EQ(List(kLanguageList)->currentIndex(), 2);
  EXPECT_EQ(Entries(kPriorityList), (std::vector<std::string>{"Haute", "Normale", "Basse"}));
  EXPECT_EQ(List(kPriorityList)->currentIndex(), 2);
  EXPECT_EQ(Entries(kPositionList), (std::vector<std::string>{"Étirer", "Ajuster", "Remplir"}));
  EXPECT_EQ(List(kPositionList)->currentIndex(), 1);
  EXPECT_TRUE(Box(kIconSmoothingBox)->isChecked());
  // This box is the inverse of its setting: kShowDialog 0 means that the box is checked.
  EXPECT_TRUE(Box(kNoStartupDialogBox)->isChecked());
  EXPECT_FALSE(Box(kShowIconsBox)->isChecked());
  EXPECT_TRUE(Box(kAutorunBox)->isChecked());
}

TEST_F(DialogTest, AFreshUserSeesTheDefaults) {
  // Only the language is stored, so that the texts can be compared with the English table; the
  // other settings stay at their defaults.
  StoreSettings({{kLanguage, 0}});
  ASSERT_TRUE(player_->settings.SetAutostart(true, "/opt/other-copy/glimmerdeck"));
  Dialog(false);
  EXPECT_EQ(Texts(), kEnglishTexts);
  EXPECT_EQ(List(kPriorityList)->currentText(), "Normal");
  EXPECT_EQ(List(kPositionList)->currentText(), "Fill");
  EXPECT_FALSE(Box(kIconSmoothingBox)->isChecked());
  EXPECT_FALSE(Box(kNoStartupDialogBox)->isChecked());
  EXPECT_TRUE(Box(kShowIconsBox)->isChecked());
  EXPECT_FALSE(Box(kAutorunBox)->isChecked());  // the entry starts another copy
}

TEST_F(DialogTest, ShownAtStartOnlyWhenTheSettingSaysSoOrWhenForced) {
  struct Case {
    int32_t showDialog;
    bool force, shown;
  };
  // The setting decides unless the call forces the dialog: 1 unforced shows it, 0 unforced leaves
  // it hidden, and 0 forced shows it.
  for (const Case& c : {Case{1, false, true}, Case{0, false, false}, Case{0, true, true}}) {
    StoreSettings({{kShowDialog, c.showDialog}});
    // Without the reset, the dialog of the previous case would be reused, and its visibility would
    // say nothing about this case.
    ui_.reset();
    // Success does not mean visible. In the second case the call returns true and the dialog
    // exists, but it stays hidden.
    EXPECT_TRUE(Ui().CreateSettingsDialog(c.force));
    ASSERT_NE(Ui().Dialog(), nullptr);
    EXPECT_EQ(Ui().Dialog()->isVisible(), c.shown) << c.showDialog << " " << c.force;
  }
}

TEST_F(DialogTest, TheListsWriteTheirSettingsAndTellThePlayer) {
  StoreSettings({{kLanguage, 0}});
  Dialog();
  // Choosing the entry already selected still writes the setting.
  ASSERT_FALSE(FileHas(kSleepTime));
  Choose(kPriorityList, 1);
  EXPECT_TRUE(FileHas(kSleepTime));
  Choose(kPriorityList, 0);
  EXPECT_EQ(Stored(kSleepTime), 0);
  EXPECT_EQ(player_->settings.Get(kSleepTime), 0);  // what the player's next tick reads
  // Entry 0 is the highest priority and gives a timer period of 10.
  EXPECT_EQ(Settings::TimerPeriod(player_->settings.Get(kSleepTime)), 10);

  ASSERT_FALSE(FileHas(kPicPos));
  Choose(kPositionList, 2);
  EXPECT_TRUE(FileHas(kPicPos));
  Choose(kPositionList, 0);
  EXPECT_EQ(Stored(kPicPos), 0);
  // The two priority choices above leave no call, since the player reads that setting by itself.
  // The list is compared before a language is chosen, because that adds ApplyOwnIcons calls.
  EXPECT_EQ(player_->calls, (std::vector<std::string>{"ApplyPicturePosition 2", "ApplyPicturePosition 0"}));

  Choose(kLanguageList, 0);
  EXPECT_EQ(Stored(kLanguage), 0);
  Choose(kLanguageList, 2);
  EXPECT_EQ(Stored(kLanguage), 2);
}

TEST_F(DialogTest, TheBoxesAndButtonsDoWhatTheySay) {
  StoreSettings({{kLanguage, 1}});
  Dialog();
  Box(kIconSmoothingBox)->click();
  EXPECT_EQ(Stored(kIconSmoothing), 1);
  Box(kIconSmoothingBox)->click();
  EXPECT_EQ(Stored(kIconSmoothing), 0);
  Box(kShowIconsBox)->click();
  // The filter numbers are not the stored ones: checking the box stores 1 and sends 2, unchecking
  // it stores 0 and sends 1.
  EXPECT_EQ(player_->calls, (std::vector<std::string>{"SetIconFilter 2", "SetIconFilter 1", "ToggleIcons"}));
  EXPECT_FALSE(player_->iconsVisible);

  // The box is phrased as a negative, so checking it stores 0 and unchecking it stores 1.
  Box(kNoStartupDialogBox)->click();
  EXPECT_EQ(Stored(kShowDialog), 0);
  Box(kNoStartupDialogBox)->click();
  EXPECT_EQ(Stored(kShowDialog), 1);

  Box(kAutorunBox)->click();
  EXPECT_TRUE(player_->settings.IsAutostartSelf(Executable()));
  Box(kAutorunBox)->click();
  // Turning autorun off deletes the file; an entry that is merely disabled would not pass.
  EXPECT_FALSE(std::filesystem::exists(player_->settings.AutostartFile()));

  Get<QPushButton>(kMoreWallpapersButton)->click();
  Get<QPushButton>(kFaqButton)->click();
  // Fatal on purpose, because the loop below indexes both launches.
  ASSERT_EQ(launches_.size(), 2u);
  const Languages& languages = Ui().UiLanguages();
  for (size_t i = 0; i < 2; ++i) {
    // The query is the English string even though the interface is German; the language appears
    // only in the "de/" part of the address. The view is converted with its explicit size, since a
    // string_view need not end in a zero byte.
    const std::string_view query = languages.EnglishString(i == 0 ? kMoreWallpapersQueryString : kFaqQueryString);
    EXPECT_EQ(launches_[i].program, "xdg-open");
    EXPECT_EQ(launches_[i].arguments,
              QStringList{SiteRoot() + "de/" + QString::fromUtf8(query.data(), qsizetype(query.size()))});
  }
}

TEST_F(DialogTest, TheSpanBoxOnTheScreenTabStartsFromItsSettingAndAppliesAtOnce) {
  StoreSettings({{kSpanMonitors, 1}});
  SettingsDialog& dialog = Dialog();
  EXPECT_TRUE(Box(kSpanMonitorsBox)->isChecked());
  Box(kSpanMonitorsBox)->click();
  EXPECT_EQ(Stored(kSpanMonitors), 0);
  Box(kSpanMonitorsBox)->click();
  EXPECT_EQ(Stored(kSpanMonitors), 1);
  // One call for each click, whichever way the box goes. This is checked before the loop below,
  // since choosing a language calls the player too.
  EXPECT_EQ(player_->calls, (std::vector<std::string>{"ApplyMonitorLayout", "ApplyMonitorLayout"}));
  struct Case {
    int language;
    const char* tab;
    const char* box;
  };
  // English comes last, so the dialog is back in English for the screenshot taken after the loop.
  for (const Case& c : {Case{1, "Bildschirm", "Szene über alle Bildschirme strecken"},
                        Case{2, "Écran", "Étendre la scène sur tous les écrans"},
                        Case{0, "Screen", "Span the scene across all monitors"}}) {
    Choose(kLanguageList, c.language);
    EXPECT_EQ(dialog.Tabs()->tabText(2).toStdString(), c.tab);
    EXPECT_EQ(Box(kSpanMonitorsBox)->text().toStdString(), c.box);
  }
  // A tab widget draws only its current page, so the screen page has to be opened before the grab.
  dialog.Tabs()->setCurrentIndex(2);
  SaveScreenshot(dialog.grab().toImage(), "settings-english-screen");
}

TEST_F(DialogTest, UncheckingAutorunRemovesAnEntryForAnotherCopy) {
  ASSERT_TRUE(player_->settings.SetAutostart(true, "/opt/other-copy/glimmerdeck"));
  Dialog();
  // Fatal, because the clicks below only toggle: starting from a checked box, the first one would
  // remove the entry and not rewrite it.
  ASSERT_FALSE(Box(kAutorunBox)->isChecked());
  Box(kAutorunBox)->click();  // checked: the entry now starts this copy
  EXPECT_TRUE(player_->settings.IsAutostartSelf(Executable()));
  Box(kAutorunBox)->click();
  EXPECT_FALSE(std::filesystem::exists(player_->settings.AutostartFile()));
}

TEST_F(DialogTest, HidingKeepsTheDialogAndNeverEndsThePlayer) {
  bool lastClosed = false;
  QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&] { lastClosed = true; });
  // The pointer is kept so that the checks below can tell whether the same dialog comes back or a
  // new one was made.
  SettingsDialog* dialog = &Dialog();
  ASSERT_TRUE(dialog->isVisible());
  Get<QPushButton>(kHideButton)->click();
  EXPECT_FALSE(dialog->isVisible());

  Ui().CreateSettingsDialog(true);
  EXPECT_EQ(Ui().Dialog(), dialog);
  dialog->close();  // the close box
  EXPECT_FALSE(dialog->isVisible());
  Ui().CreateSettingsDialog(true);
  dialog->reject();  // Escape
  EXPECT_FALSE(dialog->isVisible());
  // Pending events are run first, so that a close notice still in the queue would reach the lambda
  // before the flag is read.
  ProcessEvents();
  EXPECT_FALSE(lastClosed);
  EXPECT_EQ(Ui().Dialog(), dialog);
  EXPECT_TRUE(player_->calls.empty());
}

TEST_F(DialogTest, ChoosingALanguageRetextsTheOpenDialogAtOnce) {
  // Priority 0 and position 1 are not the defaults, which are 1 and 2. A retext that refilled the
  // lists and lost the selection would therefore be noticed.
  StoreSettings({{kLanguage, 0}, {kSleepTime, 0}, {kPicPos, 1}});
  SettingsDialog& dialog = Dialog();
  dialog.Tabs()->setCurrentIndex(1);
  SaveScreenshot(dialog.grab().toImage(), "settings-english-icons");
  dialog.Tabs()->setCurrentIndex(0);
  SaveScreenshot(dialog.grab().toImage(), "settings-english");
  struct Case {
    int language;
    const char* name;
    const std::map<int, std::string>& texts;
    std::vector<std::string> priorities, positions;
  };
  // The dialog starts in English, so the order German, French, English makes every step a real
  // change and also covers the way back.
  for (const Case& c : {Case{1, "german", kGermanTexts, {"Hoch", "Normal", "Niedrig"}, {"Strecken", "Einpassen", "Füllen"}},
                        Case{2, "french", kFrenchTexts, {"Haute", "Normale", "Basse"}, {"Étirer", "Ajuster", "Remplir"}},
                        Case{0, "english", kEnglishTexts, {"High", "Normal", "Low"}, {"Stretch", "Fit", "Fill"}}}) {
    SCOPED_TRACE(c.name);
    Choose(kLanguageList, c.language);
    EXPECT_EQ(Texts(), c.texts);
    EXPECT_EQ(Entries(kPriorityList), c.priorities);
    EXPECT_EQ(Entries(kPositionList), c.positions);
    // The selections and the language names stay.
    EXPECT_EQ(List(kPriorityList)->currentIndex(), 0);
    EXPECT_EQ(List(kPositionList)->currentIndex(), 1);
    EXPECT_EQ(List(kLanguageList)->currentIndex(), c.language);
    EXPECT_EQ(Entries(kLanguageList), (std::vector<std::string>{"English", "Deutsch", "Français"}));
    // The English pictures were already taken before the loop.
    if (c.language != 0) {
      dialog.Tabs()->setCurrentIndex(1);
      SaveScreenshot(dialog.grab().toImage(), std::string("settings-") + c.name + "-icons");
      dialog.Tabs()->setCurrentIndex(0);
      SaveScreenshot(dialog.grab().toImage(), std::string("settings-") + c.name);
    }
  }
  // Nothing else changes with the language than the labels of the home and trash icons.
  EXPECT_EQ(player_->calls, std::vector<std::string>(3, "ApplyOwnIcons"));
}

TEST_F(DialogTest, AStringMissingFromTheLanguageComesInEnglish) {
  // The tables are copied so that the built-in ones stay whole for other tests.
  std::vector<LanguageTable> tables(BuiltInLanguageTables().begin(), BuiltInLanguageTables().end());
  // A table's index is the language's setting value, so 1 is German, the language stored below.
  std::erase_if(tables[1].strings, [](const StringEntry& e) {
    return e.id == kIconsTabString || e.id == kHideWindowString;
  });
  StoreSettings({{kLanguage, 1}});
  // The reduced tables have to be passed before anything else asks for the interface, as Texts()
  // then works on the one built here.
  Ui(tables);
  // The fallback works string by string: only the two removed texts turn English, and the other
  // eleven stay German.
  std::map<int, std::string> expected = kGermanTexts;
  expected[kSecondTab] = "Icons";
  expected[kHideButton] = "Hide this window";
  EXPECT_EQ(Texts(), expected);
}

}  // namespace
}  // namespace gd
