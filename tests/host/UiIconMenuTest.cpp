// The desktop icons' context menus and the icon size choice in the three
// interface languages.

#include <QAction>
#include <QComboBox>
#include <QLabel>

#include "host/IconMenu.h"
#include "host/MenuCommands.h"
#include "host/SettingsDialog.h"
#include "tests/host/UiTestFixture.h"

namespace gd {
namespace {

using C = IconCommand;
// The second value of an entry makes its action checked and the third puts a separator before it.
// So {C::Cut, false, true} comes out as "--", "Cut", and {C::ShowHiddenFiles, true} as a checked
// action with no separator.
const std::vector<IconMenuEntry> kItemMenu{
    {C::Open},   {C::TrustLauncher}, {C::Cut, false, true},       {C::Copy},
    {C::Rename}, {C::MoveToTrash},   {C::Properties, false, true}};
const std::vector<IconMenuEntry> kDesktopMenu{{C::NewFolder},
                                              {C::Paste},
                                              {C::SortByName, false, true},
                                              {C::ShowHiddenFiles, true},
                                              {C::ShowInFileManager, false, true},
                                              {C::Settings}};

// Flattens a menu to its texts in order, with "--" for a separator, so one list comparison covers
// wording, order and grouping.
QStringList Texts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions())
    texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
  return texts;
}

class IconMenuTest : public UiTest {};

TEST_F(IconMenuTest, TheMenusComeInEachLanguageWithTheSameCommands) {
  struct Case {
    int32_t language;
    QStringList item, desktop;
  };
  const Case cases[] = {
      {0,
       {"Open", "Allow Launching", "--", "Cut", "Copy", "Rename\u2026", "Move to Trash", "--",
        "Properties"},
       {"New Folder", "Paste", "--", "Sort by Name", "Show Hidden Files", "--",
        "Open Desktop in File Manager", "Settings\u2026"}},
      {1,
       {"Öffnen", "Starten erlauben", "--", "Ausschneiden", "Kopieren", "Umbenennen\u2026",
        "In den Papierkorb verschieben", "--", "Eigenschaften"},
       {"Neuer Ordner", "Einfügen", "--", "Nach Namen sortieren", "Verborgene Dateien anzeigen",
        "--", "Schreibtisch im Dateimanager öffnen", "Einstellungen\u2026"}},
      {2,
       {"Ouvrir", "Autoriser le lancement", "--", "Couper", "Copier", "Renommer\u2026",
        "Mettre à la corbeille", "--", "Propriétés"},
       {"Nouveau dossier", "Coller", "--", "Trier par nom", "Afficher les fichiers cachés", "--",
        "Ouvrir le bureau dans le gestionnaire de fichiers", "Paramètres\u2026"}},
  };
  for (const Case& c : cases) {
    // A fresh object for each case, so no language chosen by an earlier case carries over.
    Languages languages;
    languages.SelectLanguage(c.language);
    const auto item = BuildIconMenu(kItemMenu, languages);
    EXPECT_EQ(Texts(*item), c.item) << c.language;
    const auto desktop = BuildIconMenu(kDesktopMenu, languages);
    EXPECT_EQ(Texts(*desktop), c.desktop) << c.language;
    // Every action carries its command; the hidden-files entry shows its state.
    std::vector<C> commands;
    for (const QAction* action : desktop->actions()) {
      if (action->isSeparator()) continue;
      // toInt() gives 0 for an action without a number in its data, so a missing command shows up
      // in the comparison after the loop.
      commands.push_back(static_cast<C>(action->data().toInt()));
      // commands.back() is the command just pushed, so the push has to come first. Just one entry
      // of kDesktopMenu sets the checked flag, and the others must stay unchecked.
      EXPECT_EQ(action->isChecked(), commands.back() == C::ShowHiddenFiles) << c.language;
    }
    // Six commands for the eight rows above, as the two separators were skipped.
    EXPECT_EQ(commands, (std::vector<C>{C::NewFolder, C::Paste, C::SortByName, C::ShowHiddenFiles,
                                        C::ShowInFileManager, C::Settings}));
  }
}

TEST_F(IconMenuTest, NewFoldersAreNamedInTheInterfaceLanguage) {
  // Has to come before the first Ui() call: it replaces player_, and the interface is built over
  // the player that exists at that moment.
  StoreSettings({{kLanguage, 1}});
  EXPECT_EQ(Ui().NewFolderName(), "Neuer Ordner");
}

TEST_F(IconMenuTest, TheIconsTabChoosesTheIconSizeInEachLanguage) {
  StoreSettings({{kLanguage, 2}});
  Ui().CreateSettingsDialog(false);
  SettingsDialog& dialog = *Ui().Dialog();
  // The cast gives null both for a missing control and for one of another type, so the assertion
  // below covers both.
  auto* list = qobject_cast<QComboBox*>(dialog.Control(kIconSizeList));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->parentWidget(), dialog.Page(kIconsPageId));
  EXPECT_EQ(qobject_cast<QLabel*>(dialog.Control(kIconSizeLabel))->text(),
            "Taille des icônes\u00a0:");
  EXPECT_EQ(list->count(), 3);
  EXPECT_EQ(list->currentIndex(), 1);  // medium by default
  EXPECT_EQ(list->itemText(2), "Grandes");
  list->setCurrentIndex(2);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so the
  // test emits it to stand for the click.
  emit list->activated(2);
  // Stored reads through a new Settings object, so this proves the value reached the file and not
  // just the player's memory. For this list the stored value is equal to the index.
  EXPECT_EQ(Stored(kIconSize), 2);
  EXPECT_EQ(player_->calls.back(), "ApplyIconSize 2");
  // The page's controls stay inside the page.
  for (int id : {kShowIconsBox, kIconSmoothingBox, kIconSizeLabel, kIconSizeList}) {
    // A child's geometry is in its parent's coordinates and rect() starts at 0,0, so the two
    // compare directly for controls placed on the page.
    EXPECT_TRUE(dialog.Page(kIconsPageId)->rect().contains(dialog.Control(id)->geometry())) << id;
  }
}

}  // namespace
}  // namespace gd
