// The desktop icons' context menus and the icon size choice in the three
// interface languages.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "host/IconMenu.h"
#include "host/MenuCommands.h"
#include "host/SettingsDialog.h"
#include "tests/host/UiTestFixture.h"

namespace gd {
namespace {

using C = IconCommand;
// After the command come three flags: checked, a separator before the entry, and enabled. The
// separators before Cut and Properties turn these seven entries into nine menu lines.
const std::vector<IconMenuEntry> kItemMenu{
    {C::Open},   {C::TrustLauncher}, {C::Cut, false, true},       {C::Copy},
    {C::Rename}, {C::MoveToTrash},   {C::Properties, false, true}};
// ShowHiddenFiles is the one entry given as checked. With separators before SortByName and
// ShowInFileManager, the six entries make eight lines.
const std::vector<IconMenuEntry> kDesktopMenu{{C::NewFolder},
                                              {C::Paste},
                                              {C::SortByName, false, true},
                                              {C::ShowHiddenFiles, true},
                                              {C::ShowInFileManager, false, true},
                                              {C::Settings}};

// Separators are written as "--", so a single list comparison checks the wording, the order and
// the grouping of a menu.
QStringList Texts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions())
    texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
  return texts;
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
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
    // The menu builder needs only the entries and a Languages object, so the language is selected
    // on a local one, without settings or a dialog.
    Languages languages;
    languages.SelectLanguage(c.language);
    const auto item = BuildIconMenu(kItemMenu, languages);
    EXPECT_EQ(Texts(*item), c.item) << c.language;
    const auto desktop = BuildIconMenu(kDesktopMenu, languages);
    EXPECT_EQ(Texts(*desktop), c.desktop) << c.language;
    // Every action carries its command; the hidden-files entry shows its state.
    std::vector<C> commands;
    for (const QAction* action : desktop->actions()) {
      // Separators are actions too, but they carry no command, so they must not be read as one.
      if (action->isSeparator()) continue;
      commands.push_back(static_cast<C>(action->data().toInt()));
      // Checks both directions: the hidden-files entry is checked, and no other entry is.
      EXPECT_EQ(action->isChecked(), commands.back() == C::ShowHiddenFiles) << c.language;
    }
    // The same list is expected in all three rounds, since the commands must not change with the
    // wording.
    EXPECT_EQ(commands, (std::vector<C>{C::NewFolder, C::Paste, C::SortByName, C::ShowHiddenFiles,
                                        C::ShowInFileManager, C::Settings}));
  }
}

TEST_F(IconMenuTest, TheOwnIconsCommandsComeInEachLanguageAndAnEmptyTrashsEntryIsGreyed) {
  // The final false on EmptyTrash turns the entry off. The others leave that flag out and are
  // expected to be enabled.
  const std::vector<IconMenuEntry> entries{{C::Open}, {C::EmptyTrash, false, true, false}, {C::Eject}, {C::Unmount}};
  const QStringList texts[] = {{"Open", "--", "Empty Trash", "Eject", "Unmount"},
                               {"Öffnen", "--", "Papierkorb leeren", "Auswerfen", "Aushängen"},
                               {"Ouvrir", "--", "Vider la corbeille", "Éjecter", "Démonter"}};
  for (int32_t language = 0; language < 3; ++language) {
    Languages languages;
    languages.SelectLanguage(language);
    const auto menu = BuildIconMenu(entries, languages);
    EXPECT_EQ(Texts(*menu), texts[language]) << language;
    for (const QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      EXPECT_EQ(action->isEnabled(), static_cast<C>(action->data().toInt()) != C::EmptyTrash) << language;
    }
  }
  // The labels of the home and trash icons follow the interface language.
  StoreSettings({{kLanguage, 2}});
  // Unlike the menus above, these labels come through Ui(), so the language is taken from the
  // stored setting.
  const OwnIconLabels labels = Ui().DesktopIconLabels();
  EXPECT_EQ(labels.home, "Dossier personnel");
  EXPECT_EQ(labels.trash, "Corbeille");
}

TEST_F(IconMenuTest, EmptyingTheTrashAsksFirstInTheInterfaceLanguage) {
  StoreSettings({{kLanguage, 1}});
  struct Answer {
    const char* button;
    bool agreed;
  };
  // Both answers are tried, so a question that returned the same result whatever was clicked would
  // fail one of them.
  for (const Answer& answer : {Answer{"Papierkorb leeren", true}, Answer{"Abbrechen", false}}) {
    QString question, title;
    // The question is modal: it is answered from the event loop it runs.
    QTimer::singleShot(0, [&] {
      // The timer fires inside the question's own event loop, when the message box is the active
      // modal widget. The call that opened it returns only after the box is closed.
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      question = box->text();
      title = box->windowTitle();
      for (QAbstractButton* button : box->buttons()) {
        // The agreeing button must be found by its German text. For the refusal the button's role
        // is enough, so that case does not depend on the wording of Cancel.
        if (button->text() == QString::fromUtf8(answer.button) ||
            (!answer.agreed && box->buttonRole(button) == QMessageBox::RejectRole)) {
          button->click();
          return;
        }
      }
      // Reached when no button matched. Closing the box ends its event loop, so the test fails on
      // the result instead of waiting forever.
      box->reject();
    });
    EXPECT_EQ(Ui().AskToEmptyTrash(), answer.agreed) << answer.button;
    // The title has the same words as the agreeing button.
    EXPECT_EQ(title, "Papierkorb leeren");
    EXPECT_EQ(question, "Alle Objekte im Papierkorb endgültig löschen? Dies kann nicht rückgängig gemacht werden.");
  }
}

TEST_F(IconMenuTest, NewFoldersAreNamedInTheInterfaceLanguage) {
  StoreSettings({{kLanguage, 1}});
  // The same words as the German menu entry that creates the folder.
  EXPECT_EQ(Ui().NewFolderName(), "Neuer Ordner");
}

TEST_F(IconMenuTest, TheIconsTabChoosesTheIconSizeInEachLanguage) {
  StoreSettings({{kLanguage, 2}});
  Ui().CreateSettingsDialog(false);
  SettingsDialog& dialog = *Ui().Dialog();
  auto* list = qobject_cast<QComboBox*>(dialog.Control(kIconSizeList));
  ASSERT_NE(list, nullptr);
  // Being a direct child of the page also matters for the geometry check at the end of this test.
  EXPECT_EQ(list->parentWidget(), dialog.Page(kIconsPageId));
  EXPECT_EQ(qobject_cast<QLabel*>(dialog.Control(kIconSizeLabel))->text(),
            "Taille des icônes\u00a0:");
  EXPECT_EQ(list->count(), 3);
  EXPECT_EQ(list->currentIndex(), 1);  // medium by default
  EXPECT_EQ(list->itemText(2), "Grandes");
  // Both steps are needed, since setCurrentIndex does not emit activated, the signal that stands
  // for the user's choice.
  list->setCurrentIndex(2);
  emit list->activated(2);
  EXPECT_EQ(Stored(kIconSize), 2);
  // Only the last call is compared. Its number is the index chosen, the same value that is stored.
  EXPECT_EQ(player_->calls.back(), "ApplyIconSize 2");
  // The page's controls stay inside the page.
  for (int id : {kShowIconsBox, kIconSmoothingBox, kDesktopHomeBox, kDesktopTrashBox, kDesktopVolumesBox,
                 kIconSizeLabel, kIconSizeList}) {
    // geometry() is given in the parent's coordinates, so it can be compared directly with the
    // page's own rectangle, which starts at 0,0.
    EXPECT_TRUE(dialog.Page(kIconsPageId)->rect().contains(dialog.Control(id)->geometry())) << id;
  }
}

TEST_F(IconMenuTest, TheIconsTabSwitchesTheDesktopsOwnIconsInEachLanguage) {
  // Ties a check box to its setting, its default state and its captions, which are indexed by the
  // language's setting value.
  struct Box {
    int control;
    SettingValue setting;
    bool onByDefault;
    const char* texts[3];  // English, German, French
  };
  // The defaults differ, on for home and trash and off for volumes, so both directions of the
  // switch are tested below.
  const Box boxes[] = {
      {kDesktopHomeBox,
       kDesktopHome,
       true,
       {"Show the home folder", "Persönlichen Ordner anzeigen", "Afficher le dossier personnel"}},
      {kDesktopTrashBox, kDesktopTrash, true, {"Show the trash", "Papierkorb anzeigen", "Afficher la corbeille"}},
      {kDesktopVolumesBox,
       kDesktopVolumes,
       false,
       {"Show removable volumes", "Wechseldatenträger anzeigen", "Afficher les volumes amovibles"}},
  };
  Ui().CreateSettingsDialog(false);
  SettingsDialog& dialog = *Ui().Dialog();
  auto* languages = qobject_cast<QComboBox*>(dialog.Control(kLanguageList));
  for (int language = 0; language < 3; ++language) {
    // Retexts the dialog that is already open, so the captions are checked after a switch and not
    // only at creation.
    languages->setCurrentIndex(language);
    emit languages->activated(language);
    for (const Box& box : boxes) {
      auto* check = qobject_cast<QCheckBox*>(dialog.Control(box.control));
      ASSERT_NE(check, nullptr) << box.control;
      EXPECT_EQ(check->parentWidget(), dialog.Page(kIconsPageId));
      EXPECT_EQ(check->text(), QString::fromUtf8(box.texts[language])) << language;
      // The state is compared once, before any click, while the boxes still show their defaults.
      if (language == 0) {
        EXPECT_EQ(check->isChecked(), box.onByDefault) << box.texts[0];
      }
    }
  }
  // Each click stores the switch and the icons follow it at once.
  for (const Box& box : boxes) {
    // The language choices above and the previous box's click have left ApplyOwnIcons calls
    // behind. Without clearing them, the comparison with a single call would fail.
    player_->calls.clear();
    auto* check = qobject_cast<QCheckBox*>(dialog.Control(box.control));
    check->click();
    // One click inverts the default: home goes from on to a stored 0, volumes from off to a stored
    // 1.
    EXPECT_EQ(Stored(box.setting), box.onByDefault ? 0 : 1) << box.texts[0];
    EXPECT_EQ(player_->calls, std::vector<std::string>{"ApplyOwnIcons"}) << box.texts[0];
  }
  // A dialog made anew shows what is stored.
  ui_.reset();
  Ui().CreateSettingsDialog(false);
  for (const Box& box : boxes) {
    // Each box was clicked once, so the new dialog must show the opposite of every default. A
    // dialog that ignored the stored values would fail for all three.
    EXPECT_EQ(qobject_cast<QCheckBox*>(Ui().Dialog()->Control(box.control))->isChecked(), !box.onByDefault)
        << box.texts[0];
  }
}

}  // namespace
}  // namespace gd
