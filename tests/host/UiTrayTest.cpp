// The tray icon and its menu: texts, ids and check marks in each language,
// every command's effect on the settings file and on the player, and the
// dialog following the tray.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

#include "host/MenuCommands.h"
#include "host/SettingsDialog.h"
#include "tests/host/UiTestFixture.h"

namespace gd {
namespace {

// An item as the menu shows it: its text, its command (0 for submenus and
// separators), its check mark, and its submenu's items.
struct Shown {
  // A separator shows as "-", so it cannot be mistaken for an item whose text came out empty.
  std::string text;
  int32_t command = 0;
  bool checked = false;
  std::vector<Shown> items;
  // The defaulted comparison also compares items, and so recurses through the submenus: one
  // EXPECT_EQ checks a whole menu tree.
  bool operator==(const Shown&) const = default;
};

// Turns a menu into plain values, depth first and in display order. An action without a submenu
// leaves items empty, which ends the recursion.
std::vector<Shown> Items(const QMenu& menu) {
  std::vector<Shown> shown;
  for (const QAction* action : menu.actions()) {
    // An action that was given no data holds an invalid QVariant, whose toInt() is 0. That is
    // where the command 0 of submenus and separators comes from.
    Shown item{action->isSeparator() ? "-" : action->text().toStdString(), action->data().toInt(),
               action->isChecked(), {}};
    if (action->menu()) item.items = Items(*action->menu());
    shown.push_back(std::move(item));
  }
  return shown;
}

// The menu and its two submenus side by side, as one picture.
QImage MenuPicture(QMenu& menu) {
  // Takes the submenus from positions 1 and 2, so it can only be used on a menu that has submenus
  // there; elsewhere menu() would give a null pointer.
  std::vector<QImage> parts;
  for (QMenu* m : {&menu, menu.actions()[1]->menu(), menu.actions()[2]->menu()}) {
    // These menus have not been popped up, so each is sized to its contents before grab() renders
    // it.
    m->adjustSize();
    parts.push_back(m->grab().toImage());
  }
  // Each part brings a 12 pixel gap on its right, and one more gap goes in front. Parts 100, 80
  // and 60 wide add up to 276, the picture is 288 wide, and the parts are drawn at x 12, 124 and
  // 216.
  int width = 0, height = 0;
  for (const QImage& part : parts) width += part.width() + 12, height = std::max(height, part.height());
  QImage picture(width + 12, height + 24, QImage::Format_ARGB32);
  picture.fill(QColor(0x60, 0x68, 0x78));
  QPainter painter(&picture);
  int x = 12;
  for (const QImage& part : parts) painter.drawImage(x, 12, part), x += part.width() + 12;
  return picture;
}

// Builds the menu once per language from the same settings and compares the full tree, so a text
// in the wrong place, a swapped command or a stray check mark each fail the comparison.
TEST_F(UiTest, TheMenuShowsItsItemsInEachLanguageWithTheirCommands) {
  struct Case {
    int32_t language;
    const char* name;
    std::vector<std::string> texts;  // settings, icons, show, smoothing, position, 3 positions, exit, more
  };
  const std::vector<Case> cases = {
      {0, "english",
       {"Settings...", "Icons", "Show desktop icons", "Icon smoothing", "Picture position", "Stretch", "Fit",
        "Fill", "Exit", "Get more wallpapers"}},
      {1, "german",
       {"Einstellungen...", "Symbole", "Desktopsymbole anzeigen", "Symbole glätten", "Bildposition", "Strecken",
        "Einpassen", "Füllen", "Beenden", "Weitere Hintergründe"}},
      {2, "french",
       {"Paramètres...", "Icônes", "Afficher les icônes du bureau", "Lisser les icônes",
        "Position de l\u2019image", "Étirer", "Ajuster", "Remplir", "Quitter", "Plus de fonds d\u2019écran"}},
  };
  // Position 2 is what puts the check mark on the third position, Fill. Smoothing is not stored
  // here, so its missing mark shows the default.
  StoreSettings({{kPicPos, 2}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The language is switched on the same Ui object, before BuildMenu(), because the texts are
    // taken when the menu is built.
    Ui().UiLanguages().SelectLanguage(c.language);
    const std::unique_ptr<QMenu> menu = Ui().BuildMenu();
    ASSERT_TRUE(menu);
    const auto& t = c.texts;
    // The indices into t follow the order given at Case::texts. The separator has no entry there,
    // so t[8] and t[9] lie on either side of it.
    const std::vector<Shown> expected = {
        {t[0], kSettingsCommand, false, {}},
        {t[1], 0, false, {{t[2], kShowIconsCommand, true, {}}, {t[3], kIconSmoothingCommand, false, {}}}},
        {t[4],
         0,
         false,
         {{t[5], kStretchCommand, false, {}}, {t[6], kFitCommand, false, {}}, {t[7], kFillCommand, true, {}}}},
        {t[8], kExitCommand, false, {}},
        {"-", 0, false, {}},
        {t[9], kMoreWallpapersCommand, false, {}},
    };
    EXPECT_EQ(Items(*menu), expected);
    // The comparison above does not stop the test, so a menu with wrong texts still gets its
    // picture.
    SaveScreenshot(MenuPicture(*menu), std::string("tray-menu-") + c.name);
  }
}

// The position and smoothing marks come from the settings file, while the mark for the desktop
// icons comes from the player's iconsVisible.
TEST_F(UiTest, CheckMarksFollowTheSettingsAndTheIconDisplay) {
  struct Case {
    int32_t picPos, smoothing;
    bool iconsVisible;
    std::vector<bool> positions, icons;
  };
  // The smoothing value 5 counts as switched on just like 1. Position 7 matches none of the three
  // items, so none is checked, rather than the nearest or a default one.
  for (const Case& c : {Case{0, 0, false, {true, false, false}, {false, false}},
                        Case{1, 1, true, {false, true, false}, {true, true}},
                        Case{2, 5, false, {false, false, true}, {false, true}},
                        Case{7, 0, true, {false, false, false}, {true, false}}}) {  // a hand-edited position
    SCOPED_TRACE(testing::Message() << "PicPos " << c.picPos);
    StoreSettings({{kPicPos, c.picPos}, {kIconSmoothing, c.smoothing}});
    player_->iconsVisible = c.iconsVisible;
    // Drops the object of the previous case, so that Ui() makes a new one after this case's
    // settings are in the file.
    ui_.reset();
    const std::unique_ptr<QMenu> menu = Ui().BuildMenu();
    // Lists the marks in item order, so an expected {false, true, false} means that only the
    // middle item is checked.
    auto checks = [](QMenu* m) {
      std::vector<bool> checked;
      for (const QAction* a : m->actions()) checked.push_back(a->isChecked());
      return checked;
    };
    EXPECT_EQ(checks(menu->actions()[2]->menu()), c.positions);
    EXPECT_EQ(checks(menu->actions()[1]->menu()), c.icons);
  }
}

// The chosen language stays 1 but its table has no menus, so both the text and the command must
// come from the English menu.
TEST_F(UiTest, AMissingMenuFallsBackToEnglish) {
  // Works on a copy, since the built-in tables are shared with the other tests.
  std::vector<LanguageTable> tables(BuiltInLanguageTables().begin(), BuiltInLanguageTables().end());
  tables[1].menus.clear();
  StoreSettings({{kLanguage, 1}});
  const std::unique_ptr<QMenu> menu = Ui(tables).BuildMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->actions()[0]->text(), "Settings...");
  EXPECT_EQ(menu->actions()[0]->data().toInt(), kSettingsCommand);
}

// The cases run on one Ui object and one settings file, so each starts from what the one before
// left. Reordering them changes the expected values.
TEST_F(UiTest, EachMenuCommandChangesTheSettingsFileAndThePlayer) {
  struct Case {
    int32_t command;
    std::vector<std::string> calls;
    int32_t picPos, smoothing;  // in the file afterwards
  };
  // Smoothing starts at 0, so the first smoothing command switches it on (filter 2, stored 1) and
  // the second switches it off again (filter 1, stored 0).
  StoreSettings({{kPicPos, 2}, {kIconSmoothing, 0}});
  for (const Case& c : {
           Case{kStretchCommand, {"ApplyPicturePosition 0"}, 0, 0},
           Case{kFitCommand, {"ApplyPicturePosition 1"}, 1, 0},
           Case{kFitCommand, {"ApplyPicturePosition 1"}, 1, 0},  // the checked one again still applies
           Case{kFillCommand, {"ApplyPicturePosition 2"}, 2, 0},
           Case{kIconSmoothingCommand, {"SetIconFilter 2"}, 2, 1},
           Case{kIconSmoothingCommand, {"SetIconFilter 1"}, 2, 0},
           Case{kShowIconsCommand, {"ToggleIcons"}, 2, 0},
           Case{kExitCommand, {"Close"}, 2, 0},
           Case{40002, {}, 2, 0},  // not a command of the menu
       }) {
    SCOPED_TRACE(c.command);
    // Cleared before each command, so calls holds only what this one command did; for the unknown
    // command it must stay empty.
    player_->calls.clear();
    Ui().OnMenuCommand(c.command);
    EXPECT_EQ(player_->calls, c.calls);
    EXPECT_EQ(Stored(kPicPos), c.picPos);
    EXPECT_EQ(Stored(kIconSmoothing), c.smoothing);
  }
  // None of the commands above may start a program or create the settings dialog as a side effect.
  EXPECT_TRUE(launches_.empty());
  EXPECT_EQ(Ui().Dialog(), nullptr);
}

TEST_F(UiTest, MoreWallpapersOpensTheSiteInTheCurrentLanguage) {
  // Language 2 shows up in the address as "fr/", while the query behind it is read from the
  // English strings whatever the language.
  StoreSettings({{kLanguage, 2}});
  Ui().OnMenuCommand(kMoreWallpapersCommand);
  ASSERT_EQ(launches_.size(), 1u);
  EXPECT_EQ(launches_[0].program, "xdg-open");
  const std::string_view query = Ui().UiLanguages().EnglishString(kMoreWallpapersQueryString);
  // A string_view need not end in a zero byte, so the length is passed along with the pointer.
  EXPECT_EQ(launches_[0].arguments, QStringList{SiteRoot() + "fr/" + QString::fromUtf8(query.data(), qsizetype(query.size()))});
}

TEST_F(UiTest, SettingsOpensTheDialogEvenWhenItIsNotShownAtStart) {
  StoreSettings({{kShowDialog, 0}});
  // With false the dialog is created but stays hidden, which gives the command below an existing
  // dialog to show.
  Ui().CreateSettingsDialog(false);
  ASSERT_NE(Ui().Dialog(), nullptr);
  EXPECT_FALSE(Ui().Dialog()->isVisible());
  SettingsDialog* dialog = Ui().Dialog();
  Ui().OnMenuCommand(kSettingsCommand);
  EXPECT_EQ(Ui().Dialog(), dialog);  // the same dialog, shown again
  EXPECT_TRUE(dialog->isVisible());

  // Without a dialog yet, the command creates one and shows it.
  ui_.reset();
  // The stored kShowDialog is still 0 here: it does not hold back a dialog that the user asks for.
  Ui().OnMenuCommand(kSettingsCommand);
  ASSERT_NE(Ui().Dialog(), nullptr);
  EXPECT_TRUE(Ui().Dialog()->isVisible());
}

TEST_F(UiTest, TheOpenDialogFollowsTheTraysChoices) {
  StoreSettings({{kPicPos, 2}, {kIconSmoothing, 0}});
  Ui().CreateSettingsDialog(true);
  SettingsDialog& dialog = *Ui().Dialog();
  // The casts are unchecked, so each id must name a control of exactly this kind in the dialog.
  auto* positions = static_cast<QComboBox*>(dialog.Control(kPositionList));
  auto* showIcons = static_cast<QCheckBox*>(dialog.Control(kShowIconsBox));
  auto* smoothing = static_cast<QCheckBox*>(dialog.Control(kIconSmoothingBox));
  // The starting states are asserted first, because the checks below prove a change only if each
  // control began with the opposite or another value.
  ASSERT_EQ(positions->currentIndex(), 2);
  ASSERT_TRUE(showIcons->isChecked());
  ASSERT_FALSE(smoothing->isChecked());

  Ui().OnMenuCommand(kFitCommand);
  EXPECT_EQ(positions->currentIndex(), 1);
  Ui().OnMenuCommand(kShowIconsCommand);
  EXPECT_FALSE(showIcons->isChecked());
  Ui().OnMenuCommand(kIconSmoothingCommand);
  EXPECT_TRUE(smoothing->isChecked());
  // The refreshed controls sent no commands of their own.
  EXPECT_EQ(player_->calls,
            (std::vector<std::string>{"ApplyPicturePosition 1", "ToggleIcons", "SetIconFilter 2"}));
}

TEST_F(UiTest, MenuActionsReachTheCommandTableOnceBackInTheEventLoop) {
  const std::unique_ptr<QMenu> menu = Ui().BuildMenu();
  // Fit is entry 1 of the position submenu, which is entry 2 of the menu; Exit is entry 3.
  menu->actions()[2]->menu()->actions()[1]->trigger();  // Fit
  menu->actions()[3]->trigger();                        // Exit
  EXPECT_TRUE(player_->calls.empty());                  // not from inside the menu
  // Delivers the queued commands. The menu is still alive at this point, and the commands must
  // arrive in the order they were triggered.
  ProcessEvents();
  EXPECT_EQ(player_->calls, (std::vector<std::string>{"ApplyPicturePosition 1", "Close"}));
  EXPECT_EQ(Stored(kPicPos), 1);
}

// Qt reports a left click as Trigger and a right click as Context.
TEST_F(UiTest, LeftRightAndDoubleClicksOpenTheMenuOtherActivationsDoNot) {
  using Reason = QSystemTrayIcon::ActivationReason;
  for (Reason reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context, QSystemTrayIcon::DoubleClick}) {
    // A new Ui object has no open menu yet, so a menu found afterwards was opened by this very
    // activation.
    ui_.reset();
    Ui().OnTrayActivated(reason);
    ASSERT_NE(Ui().OpenMenu(), nullptr) << reason;
    EXPECT_TRUE(Ui().OpenMenu()->isVisible()) << reason;
    Ui().OpenMenu()->hide();
  }
  for (Reason reason : {QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown}) {
    ui_.reset();
    Ui().OnTrayActivated(reason);
    EXPECT_EQ(Ui().OpenMenu(), nullptr) << reason;
  }
}

TEST_F(UiTest, TheMenuIsBuiltAnewInTheLanguageOfTheMoment) {
  Ui().OnTrayActivated(QSystemTrayIcon::Context);
  EXPECT_EQ(Ui().OpenMenu()->actions()[3]->text(), "Exit");
  Ui().CreateSettingsDialog(false);
  auto* languages = static_cast<QComboBox*>(Ui().Dialog()->Control(kLanguageList));
  languages->setCurrentIndex(1);
  // QComboBox emits activated only when the user picks an entry, not from setCurrentIndex(), so
  // the test sends the signal itself.
  emit languages->activated(1);
  Ui().OnTrayActivated(QSystemTrayIcon::Trigger);
  // Were the first menu kept and shown again, this entry would still read "Exit".
  EXPECT_EQ(Ui().OpenMenu()->actions()[3]->text(), "Beenden");
}

TEST_F(UiTest, TheTrayIconCarriesItsTipAndGoesAwayWhenRemoved) {
  // German is chosen to show that the tip is the same outside English.
  StoreSettings({{kLanguage, 1}});
  EXPECT_TRUE(Ui().AddTrayIcon());
  ASSERT_NE(Ui().Icon(), nullptr);
  EXPECT_EQ(Ui().Icon()->toolTip(), "Glimmerdeck");
  EXPECT_FALSE(Ui().Icon()->icon().isNull());
  // A menu still open from a click goes with the icon.
  Ui().OnTrayActivated(QSystemTrayIcon::Trigger);
  ASSERT_NE(Ui().OpenMenu(), nullptr);
  Ui().RemoveTrayIcon();
  EXPECT_EQ(Ui().Icon(), nullptr);
  EXPECT_EQ(Ui().OpenMenu(), nullptr);
  // On resume it is added again, with its tip.
  EXPECT_TRUE(Ui().AddTrayIcon());
  ASSERT_NE(Ui().Icon(), nullptr);
  EXPECT_EQ(Ui().Icon()->toolTip(), "Glimmerdeck");
}

TEST_F(UiTest, TheFirstStartChoosesTheLanguageFromTheLocale) {
  const char* old = std::getenv("LC_ALL");
  // Copied at once, because setenv() may invalidate the pointer that getenv() returned.
  const std::string saved = old ? old : "";
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  // This first call creates the object, and the locale has to be in place at that moment; the
  // second Ui() below returns the same object.
  Ui();
  // Restored before the checks, so a failure cannot leak the German locale into other tests. A
  // variable that was not set is removed rather than set to an empty text.
  old ? setenv("LC_ALL", saved.c_str(), 1) : unsetenv("LC_ALL");
  EXPECT_EQ(Stored(kLanguage), 1);
  EXPECT_EQ(Ui().UiLanguages().LanguageId(), kGermanLanguageId);
}

}  // namespace
}  // namespace gd
