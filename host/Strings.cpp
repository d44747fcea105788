// The string tables and tray menus of the three interface languages. Every
// language has the same ids and the same menu structure with the same
// commands; only the texts differ. The two site queries (3 and 5) exist in
// the English table only: they are addresses, not words.

#include "host/Strings.h"

#include "host/MenuCommands.h"

namespace gd {
namespace {

// The tray menu: one top-level popup whose submenu is the menu the tray shows.
struct MenuTexts {
  // The fields are filled by position in the TrayMenu calls below, eleven texts in this order.
  // Since all of them have the same type, swapping two texts compiles and puts the wrong label on
  // a command, and leaving out the last one gives an item with a command but an empty label. A new
  // field therefore needs its text at the same place in all three calls.
  std::string_view popup, settings, icons, showIcons, iconSmoothing, position, stretch, fit, fill, exit,
      moreWallpapers;
};

// Builds the menu for one language from its texts. The structure and the command numbers stand
// here once, so a translation can change a label but not what the item does or where it sits. Only
// the views are copied out of the temporary MenuTexts, not the characters. The texts must
// therefore outlive the returned template, which string literals do; a view of a temporary
// std::string would be left dangling.
MenuTemplate TrayMenu(const MenuTexts& t) {
  // The nesting follows the three members of MenuItem: text, command, items. A submenu has command
  // 0 and a filled list, as the Icons entry with its two children; a plain entry has a command and
  // an empty list. The bare MenuItem{} after Exit has no text, command 0 and no items, which makes
  // it the separator above the last entry. The outermost braces form the list of popups, which
  // here holds one popup with six items.
  return MenuTemplate{
      kTrayMenuId,
      {MenuItem{t.popup,
                0,
                {
                    MenuItem{t.settings, kSettingsCommand, {}},
                    MenuItem{t.icons,
                             0,
                             {MenuItem{t.showIcons, kShowIconsCommand, {}},
                              MenuItem{t.iconSmoothing, kIconSmoothingCommand, {}}}},
                    MenuItem{t.position,
                             0,
                             {MenuItem{t.stretch, kStretchCommand, {}}, MenuItem{t.fit, kFitCommand, {}},
                              MenuItem{t.fill, kFillCommand, {}}}},
                    MenuItem{t.exit, kExitCommand, {}},
                    MenuItem{},
                    MenuItem{t.moreWallpapers, kMoreWallpapersCommand, {}},
                }}}};
}

// Builds the three tables in the order English, German, French. A new string needs an id in
// StringId and an entry in each table, because the compiler does not notice an id that one
// language lacks: English has 57 entries, and the other two have 55, the same ids without the two
// queries. Entries are not sorted by id, for example 460 stands between 417 and 418, so a search
// by id cannot rely on order. The accented letters are written directly, so the source has to be
// read as UTF-8.
std::vector<LanguageTable> MakeTables() {
  std::vector<LanguageTable> tables;

  // The queries are appended directly to a base that ends with a slash. The first starts with a
  // question mark and so addresses the base itself; the second names a page first, so with
  // language setting 1 its address ends in de/ipage.php?about=faq and the remaining parameters.
  // Adjacent literals are joined without a separator, which is why each continued query line
  // begins with its own ampersand. In the trust question, %1 marks the place of the name and has
  // to stay in every translation.
  tables.push_back(LanguageTable{
      1033,
      {
          {kMoreWallpapersQueryString,
           "?utm_source=glimmerdeck&utm_medium=player&utm_content=find_more&utm_campaign=wallpaper_player"
           "&utm_nooverride=1"},
          {kFaqQueryString,
           "ipage.php?about=faq&utm_source=glimmerdeck&utm_medium=player&utm_content=help"
           "&utm_campaign=wallpaper_player&utm_nooverride=1"},
          {kSettingsTitleString, "Settings"},
          {kBalloonTextString, "Glimmerdeck is running"},
          {kBalloonTitleString, "Glimmerdeck"},
          {kTrayTipString, "Glimmerdeck"},
          {kAnimationTabString, "Animation"},
          {kIconsTabString, "Icons"},
          {kPriorityLabelString, "Execution priority:"},
          {kNoStartupDialogString, "Don\u2019t show this at startup"},
          {kShowIconsString, "Show desktop icons"},
          {kIconSmoothingString, "Enable icon smoothing"},
          {kAutorunString, "Autorun on desktop startup"},
          {kLanguageLabelString, "Language:"},
          {kMoreWallpapersString, "Get more wallpapers\u2026"},
          {kFaqString, "Open FAQ"},
          {kHideWindowString, "Hide this window"},
          {kPriorityHighString, "High"},
          {kPriorityNormalString, "Normal"},
          {kPriorityLowString, "Low"},
          {kPositionLabelString, "Picture position:"},
          {kStretchString, "Stretch"},
          {kFitString, "Fit"},
          {kFillString, "Fill"},
          {kIconOpenString, "Open"},
          {kIconTrustString, "Allow Launching"},
          {kIconCutString, "Cut"},
          {kIconCopyString, "Copy"},
          {kIconRenameString, "Rename\u2026"},
          {kIconTrashString, "Move to Trash"},
          {kIconPropertiesString, "Properties"},
          {kNewFolderString, "New Folder"},
          {kIconPasteString, "Paste"},
          {kSortByNameString, "Sort by Name"},
          {kShowHiddenString, "Show Hidden Files"},
          {kShowInFileManagerString, "Open Desktop in File Manager"},
          {kIconSettingsString, "Settings\u2026"},
          {kTrustTitleString, "Untrusted Launcher"},
          {kTrustQuestionString,
           "\u201c%1\u201d is not marked as trusted. Launch it only if you know where it comes from. "
           "Trust it and launch it now?"},
          {kTrustButtonString, "Trust and Launch"},
          {kDesktopErrorTitleString, "Desktop"},
          {kSpanMonitorsString, "Span the scene across all monitors"},
          {kIconSizeLabelString, "Icon size:"},
          {kIconSizeSmallString, "Small"},
          {kIconSizeMediumString, "Medium"},
          {kIconSizeLargeString, "Large"},
          {kPauseTabString, "Pause"},
          {kPauseFullscreenString, "Under a fullscreen window"},
          {kPauseMaximizedString, "Under maximized windows"},
          {kPauseLockedString, "While the screen is locked"},
          {kPauseOnBatteryString, "On battery power"},
          {kScreenTabString, "Screen"},
          {kRenderScaleLabelString, "Rendering scale"},
          {kRenderScaleAutomaticString, "Automatic"},
          {kRenderScale100String, "100 %"},
          {kRenderScale75String, "75 %"},
          {kRenderScale50String, "50 %"},
      },
      {TrayMenu({"Menu", "Settings...", "Icons", "Show desktop icons", "Icon smoothing", "Picture position",
                 "Stretch", "Fit", "Fill", "Exit", "Get more wallpapers"})},
  });

  // The German quotation marks are U+201E to open and U+201C to close, and the latter is the mark
  // that opens the English quotation, so the escapes cannot be copied from one table to the other.
  // The menu labels at the end are separate from the strings above: rewording kShowIconsString
  // leaves the tray entry as it was, and both have to be edited to stay alike.
  tables.push_back(LanguageTable{
      1031,
      {
          {kSettingsTitleString, "Einstellungen"},
          {kBalloonTextString, "Glimmerdeck läuft"},
          {kBalloonTitleString, "Glimmerdeck"},
          {kTrayTipString, "Glimmerdeck"},
          {kAnimationTabString, "Animation"},
          {kIconsTabString, "Symbole"},
          {kPriorityLabelString, "Priorität:"},
          {kNoStartupDialogString, "Beim Start nicht anzeigen"},
          {kShowIconsString, "Desktopsymbole anzeigen"},
          {kIconSmoothingString, "Symbole glätten"},
          {kAutorunString, "Mit dem Desktop starten"},
          {kLanguageLabelString, "Sprache:"},
          {kMoreWallpapersString, "Weitere Hintergründe\u2026"},
          {kFaqString, "Häufige Fragen"},
          {kHideWindowString, "Fenster ausblenden"},
          {kPriorityHighString, "Hoch"},
          {kPriorityNormalString, "Normal"},
          {kPriorityLowString, "Niedrig"},
          {kPositionLabelString, "Bildposition:"},
          {kStretchString, "Strecken"},
          {kFitString, "Einpassen"},
          {kFillString, "Füllen"},
          {kIconOpenString, "Öffnen"},
          {kIconTrustString, "Starten erlauben"},
          {kIconCutString, "Ausschneiden"},
          {kIconCopyString, "Kopieren"},
          {kIconRenameString, "Umbenennen\u2026"},
          {kIconTrashString, "In den Papierkorb verschieben"},
          {kIconPropertiesString, "Eigenschaften"},
          {kNewFolderString, "Neuer Ordner"},
          {kIconPasteString, "Einfügen"},
          {kSortByNameString, "Nach Namen sortieren"},
          {kShowHiddenString, "Verborgene Dateien anzeigen"},
          {kShowInFileManagerString, "Schreibtisch im Dateimanager öffnen"},
          {kIconSettingsString, "Einstellungen\u2026"},
          {kTrustTitleString, "Nicht vertrauenswürdiger Starter"},
          {kTrustQuestionString,
           "\u201e%1\u201c ist nicht als vertrauenswürdig markiert. Starten Sie ihn nur, wenn Sie wissen, woher er "
           "kommt. Ihm vertrauen und ihn jetzt starten?"},
          {kTrustButtonString, "Vertrauen und starten"},
          {kDesktopErrorTitleString, "Schreibtisch"},
          {kSpanMonitorsString, "Szene über alle Bildschirme strecken"},
          {kIconSizeLabelString, "Symbolgröße:"},
          {kIconSizeSmallString, "Klein"},
          {kIconSizeMediumString, "Mittel"},
          {kIconSizeLargeString, "Groß"},
          {kPauseTabString, "Pause"},
          {kPauseFullscreenString, "Unter Vollbildfenstern"},
          {kPauseMaximizedString, "Unter maximierten Fenstern"},
          {kPauseLockedString, "Bei gesperrtem Bildschirm"},
          {kPauseOnBatteryString, "Im Akkubetrieb"},
          {kScreenTabString, "Bildschirm"},
          {kRenderScaleLabelString, "Darstellungsgröße"},
          {kRenderScaleAutomaticString, "Automatisch"},
          {kRenderScale100String, "100 %"},
          {kRenderScale75String, "75 %"},
          {kRenderScale50String, "50 %"},
      },
      {TrayMenu({"Menü", "Einstellungen...", "Symbole", "Desktopsymbole anzeigen", "Symbole glätten",
                 "Bildposition", "Strecken", "Einpassen", "Füllen", "Beenden", "Weitere Hintergründe"})},
  });

  // French puts a no-break space before a colon.
  tables.push_back(LanguageTable{
      1036,
      {
          {kSettingsTitleString, "Paramètres"},
          {kBalloonTextString, "Glimmerdeck est en cours d\u2019exécution"},
          {kBalloonTitleString, "Glimmerdeck"},
          {kTrayTipString, "Glimmerdeck"},
          {kAnimationTabString, "Animation"},
          {kIconsTabString, "Icônes"},
          {kPriorityLabelString, "Priorité\u00a0:"},
          {kNoStartupDialogString, "Ne pas afficher au démarrage"},
          {kShowIconsString, "Afficher les icônes du bureau"},
          {kIconSmoothingString, "Lisser les icônes"},
          {kAutorunString, "Lancer avec le bureau"},
          {kLanguageLabelString, "Langue\u00a0:"},
          {kMoreWallpapersString, "Plus de fonds d\u2019écran\u2026"},
          {kFaqString, "Ouvrir la FAQ"},
          {kHideWindowString, "Masquer cette fenêtre"},
          {kPriorityHighString, "Haute"},
          {kPriorityNormalString, "Normale"},
          {kPriorityLowString, "Basse"},
          {kPositionLabelString, "Ajustement\u00a0:"},
          {kStretchString, "Étirer"},
          {kFitString, "Ajuster"},
          {kFillString, "Remplir"},
          {kIconOpenString, "Ouvrir"},
          {kIconTrustString, "Autoriser le lancement"},
          {kIconCutString, "Couper"},
          {kIconCopyString, "Copier"},
          {kIconRenameString, "Renommer\u2026"},
          {kIconTrashString, "Mettre à la corbeille"},
          {kIconPropertiesString, "Propriétés"},
          {kNewFolderString, "Nouveau dossier"},
          {kIconPasteString, "Coller"},
          {kSortByNameString, "Trier par nom"},
          {kShowHiddenString, "Afficher les fichiers cachés"},
          {kShowInFileManagerString, "Ouvrir le bureau dans le gestionnaire de fichiers"},
          {kIconSettingsString, "Paramètres\u2026"},
          {kTrustTitleString, "Lanceur non fiable"},
          {kTrustQuestionString,
           "\u00ab\u00a0%1\u00a0\u00bb n\u2019est pas marqué comme fiable. Ne le lancez que si vous savez d\u2019où il "
           "vient. Lui faire confiance et le lancer maintenant\u00a0?"},
          {kTrustButtonString, "Faire confiance et lancer"},
          {kDesktopErrorTitleString, "Bureau"},
          {kSpanMonitorsString, "Étendre la scène sur tous les écrans"},
          {kIconSizeLabelString, "Taille des icônes\u00a0:"},
          {kIconSizeSmallString, "Petites"},
          {kIconSizeMediumString, "Moyennes"},
          {kIconSizeLargeString, "Grandes"},
          {kPauseTabString, "Pause"},
          {kPauseFullscreenString, "Sous une fenêtre plein écran"},
          {kPauseMaximizedString, "Sous des fenêtres agrandies"},
          {kPauseLockedString, "Écran verrouillé"},
          {kPauseOnBatteryString, "Sur batterie"},
          {kScreenTabString, "Écran"},
          {kRenderScaleLabelString, "Échelle du rendu"},
          {kRenderScaleAutomaticString, "Automatique"},
          {kRenderScale100String, "100 %"},
          {kRenderScale75String, "75 %"},
          {kRenderScale50String, "50 %"},
      },
      {TrayMenu({"Menu", "Paramètres...", "Icônes", "Afficher les icônes du bureau", "Lisser les icônes",
                 "Position de l\u2019image", "Étirer", "Ajuster", "Remplir", "Quitter",
                 "Plus de fonds d\u2019écran"})},
  });
  // The vector leaves by move or without any copy, and the views inside stay valid either way
  // because they point at literals, not into the tables. The positions are fixed by the pushes
  // above: 0 is 1033, 1 is 1031 and 2 is 1036.
  return tables;
}

}  // namespace

// Gives read-only access to the one shared set of tables without copying it. The caller owns
// nothing, and may keep the span, or views taken from it, until static objects are destroyed at
// program exit.
std::span<const LanguageTable> BuiltInLanguageTables() {
  // Built on the first call and kept for later ones; the language guarantees a single
  // initialisation even when threads arrive together. Being local to the function, it is also
  // ready for a caller that runs during the static initialisation of another source file. As it is
  // const, no later push can move the elements under a span already handed out.
  static const std::vector<LanguageTable> tables = MakeTables();
  // Converts to a span that holds just a pointer and a length, which is why the vector has to be
  // static: a plain local would be gone on return.
  return tables;
}

}  // namespace gd
