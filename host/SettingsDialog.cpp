/*
 * Builds and runs the player's settings window: a banner, five tabbed pages and a few controls
 * below them, laid out in units of the dialog's font. Controls carry a numeric id by which they
 * are found, captioned and, through OnCommand, acted on. A command stores its value in the
 * Settings object shared with the player and, where the change has to show at once, then tells the
 * player through PlayerControls. On the scene page chosenMonitor_ is an index into monitors_, or
 * -1 for all monitors, and decides whose scene the name, the grid's selection and the buttons
 * refer to. Closing hides the dialog, and showing it again reads the monitors and the library
 * afresh.
 */
#include "host/SettingsDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <array>

#include "host/Languages.h"
#include "host/MenuCommands.h"
#include "host/MonitorScenes.h"
#include "host/PlayerControls.h"
#include "host/SceneChoice.h"
#include "host/SceneGrid.h"
#include "host/SceneLibrary.h"
#include "host/SceneRotation.h"
#include "host/Settings.h"
#include "host/SitePage.h"
#include "host/Strings.h"
#include "host/Thumbnail.h"
#include "host/ThumbnailQueue.h"
#include "host/UiPictures.h"

namespace gd {
namespace {

// Dialog units: a quarter of the font's average character width across and an
// eighth of its height down, so the layout grows with the font.
class DialogUnits {
 public:
  // Averages the width over all 52 letters and rounds to the nearest pixel: a run of 390 pixels
  // gives 390 / 26 = 15, and (15 + 1) / 2 = 8 for an average of 7.5.
  explicit DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int alphabet =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    baseX_ = (alphabet / 26 + 1) / 2;
    baseY_ = metrics.height();
  }
  // The 2 added here and the 4 in Y round to the nearest pixel instead of down. With a base of 6
  // by 13, the dialog's 250 by 260 units become 1502 / 4 = 375 by 3384 / 8 = 423 pixels.
  int X(int units) const { return (units * baseX_ + 2) / 4; }
  int Y(int units) const { return (units * baseY_ + 4) / 8; }
  QRect Rect(int x, int y, int cx, int cy) const { return QRect(X(x), Y(y), X(cx), Y(cy)); }

 private:
  int baseX_ = 6;
  int baseY_ = 13;
};

// The pause page's boxes: each one a pause rule setting, applied at once.
// Nine units apart from the page's top, so the fourth still fits on a page
// of the tab control's height, and as wide as the page allows.
struct PauseBox {
  int control;
  // A reference to one of the constants in Settings.h, which live as long as the program, so the
  // table may hold it.
  const SettingValue& setting;
  int text;
  int y;  // dialog units from the page's top
};
// Creation, checked state, caption and command handling of these boxes all loop over this table,
// so a new row needs no code of its own there, only an id and a string.
const PauseBox kPauseBoxes[] = {
    {kPauseFullscreenBox, kPauseFullscreen, kPauseFullscreenString, 2},
    {kPauseMaximizedBox, kPauseMaximized, kPauseMaximizedString, 11},
    {kPauseLockedBox, kPauseLocked, kPauseLockedString, 20},
    {kPauseOnBatteryBox, kPauseOnBattery, kPauseOnBatteryString, 29},
};

// The icons page's switches for the desktop's own icons, below the show and
// smoothing boxes, nine units apart as those are; the icon size list follows.
struct OwnIconBox {
  int control;
  const SettingValue& setting;
  int text;
  int y;  // dialog units from the page's top
};
// Handled by loops like the pause boxes, but a change here is followed by ApplyOwnIcons. The last
// box ends at unit 46, just above the icon size row at 49.
const OwnIconBox kOwnIconBoxes[] = {
    {kDesktopHomeBox, kDesktopHome, kShowHomeIconString, 20},
    {kDesktopTrashBox, kDesktopTrash, kShowTrashIconString, 29},
    {kDesktopVolumesBox, kDesktopVolumes, kShowVolumesString, 38},
};

// The dialog: 250 × 260 units. The tab control spans the dialog's width, so
// that the five captions fit side by side in every language, and is tall
// enough for the scenes' grid, its monitor chooser and the rotation; the
// language, the site buttons and the two boxes sit below it.
constexpr int kDialogWidth = 250, kDialogHeight = 260;

// What the grid shows while a scene's preview is being made.
QIcon WaitingIcon() {
  // A plain grey tile of the full preview size, which the thumbnail callback replaces once the
  // picture is made.
  QPixmap picture(SceneGrid::kPreviewSize);
  picture.fill(QColor(0x60, 0x60, 0x68));
  return QIcon(picture);
}

// Fits the picture inside kPreviewSize without distorting it, so one side may come out shorter
// than the grid's tile.
QIcon PreviewIcon(const QImage& picture) {
  return QIcon(
      QPixmap::fromImage(picture.scaled(SceneGrid::kPreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Creates a control at a place given in dialog units from its parent's corner. The parent owns the
// widget, so the pointer returned needs no deleting.
template <class Widget>
Widget* AddControl(QWidget* parent, int id, const DialogUnits& du, int x, int y, int cx, int cy) {
  auto* widget = new Widget(parent);
  // Id 0 means no id: the property stays unset, and the widget is not meant to be looked up.
  if (id != 0) widget->setProperty(SettingsDialog::kControlIdProperty, id);
  widget->setGeometry(du.Rect(x, y, cx, cy));
  return widget;
}

QLabel* AddLabel(QWidget* parent, int id, const DialogUnits& du, int x, int y, int cx, int cy) {
  auto* label = AddControl<QLabel>(parent, id, du, x, y, cx, cy);
  // Scene and monitor names come from outside the program; as plain text, a name with angle
  // brackets is shown as written instead of being taken for markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

// Selects entry `index`; an index outside the list (a hand-edited setting)
// leaves no entry selected.
void SelectEntry(QComboBox* list, int32_t index) {
  // Setting the index from code does not emit QComboBox::activated, so bringing a list into line
  // with its setting does not run its command.
  if (list) list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

// The direct child of `parent` that carries control id `id`.
QWidget* FindControl(const QWidget* parent, int id) {
  // Looks at direct children only, so the inner widgets of a spin box or combo box are not
  // considered, and a page's controls are found only when that page is the parent.
  for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // A widget without the property reads as 0, so a search for id 0 would return the first widget
    // without an id.
    if (child->property(SettingsDialog::kControlIdProperty).toInt() == id) return child;
  }
  return nullptr;
}

}  // namespace

// The steps depend on each other: the controls are created first, then given their values, and the
// general command connections come last. The initial values therefore reach the widgets without
// being written back as if the user had chosen them.
SettingsDialog::SettingsDialog(PlayerControls& controls, Languages& languages, const SiteOpener& site,
                               std::filesystem::path executable, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      controls_(controls),
      languages_(languages),
      site_(site),
      executable_(std::move(executable)) {
  setObjectName(QStringLiteral("settingsDialog"));
  // Hiding the dialog must never end the player.
  setAttribute(Qt::WA_QuitOnClose, false);
  // The units are taken from the font once, here; a later font change does not move or resize the
  // controls.
  const DialogUnits du(font());
  setFixedSize(du.X(kDialogWidth), du.Y(kDialogHeight));

  // The banner across the top, at its own size when the dialog is as wide as
  // the template meant it to be, scaled to the dialog's width otherwise.
  const QImage banner = BannerImage();
  // Without a banner picture the space above the tabs just stays empty, as the other controls have
  // fixed places that do not depend on it.
  if (!banner.isNull()) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("banner"));
    const QImage scaled =
        banner.width() == width() ? banner : banner.scaledToWidth(width(), Qt::SmoothTransformation);
    label->setPixmap(QPixmap::fromImage(scaled));
    label->setGeometry(0, 0, scaled.width(), scaled.height());
  }

  tabs_ = AddControl<QTabWidget>(this, kTabControl, du, 7, 48, 236, 144);
  tabs_->setUsesScrollButtons(false);
  tabs_->setElideMode(Qt::ElideNone);
  animationPage_ = new QWidget;
  animationPage_->setProperty("dialogId", kAnimationPageId);
  iconsPage_ = new QWidget;
  iconsPage_->setProperty("dialogId", kIconsPageId);
  screenPage_ = new QWidget;
  screenPage_->setProperty("dialogId", kScreenPageId);
  // addTab takes ownership of the page. ApplyLanguageTexts captions the first three tabs by their
  // numbers, 0 to 2, so animation, icons and screen must stay in this order at the front; the
  // pause and scene tabs are looked up by page.
  tabs_->addTab(animationPage_, QString());
  tabs_->addTab(iconsPage_, QString());
  tabs_->addTab(screenPage_, QString());
  pausePage_ = new QWidget;
  pausePage_->setProperty("dialogId", kPausePageId);
  tabs_->addTab(pausePage_, QString());
  scenePage_ = new QWidget;
  scenePage_->setProperty("dialogId", kScenePageId);
  tabs_->addTab(scenePage_, QString());

  AddLabel(animationPage_, kPriorityLabel, du, 4, 3, 61, 12);
  AddControl<QComboBox>(animationPage_, kPriorityList, du, 68, 3, 56, 12);
  AddLabel(animationPage_, kPositionLabel, du, 4, 21, 59, 12);
  AddControl<QComboBox>(animationPage_, kPositionList, du, 68, 21, 56, 12);
  AddControl<QCheckBox>(iconsPage_, kShowIconsBox, du, 7, 2, 118, 8);
  AddControl<QCheckBox>(iconsPage_, kIconSmoothingBox, du, 7, 11, 118, 8);
  for (const OwnIconBox& box : kOwnIconBoxes) AddControl<QCheckBox>(iconsPage_, box.control, du, 7, box.y, 118, 8);
  AddLabel(iconsPage_, kIconSizeLabel, du, 7, 49, 58, 12);
  AddControl<QComboBox>(iconsPage_, kIconSizeList, du, 68, 49, 56, 12);
  for (const PauseBox& box : kPauseBoxes) AddControl<QCheckBox>(pausePage_, box.control, du, 7, box.y, 118, 8);
  AddLabel(screenPage_, kRenderScaleLabel, du, 4, 3, 61, 12);
  AddControl<QComboBox>(screenPage_, kRenderScaleList, du, 68, 3, 56, 12);
  AddControl<QCheckBox>(screenPage_, kSpanMonitorsBox, du, 7, 21, 113, 8);
  AddLabel(scenePage_, kSceneLabel, du, 4, 3, 30, 12);
  AddLabel(scenePage_, kSceneNameLabel, du, 36, 3, 104, 12);
  AddControl<QComboBox>(scenePage_, kMonitorList, du, 142, 2, 84, 12);
  sceneGrid_ = AddControl<SceneGrid>(scenePage_, kSceneGrid, du, 4, 17, 222, 62);
  AddControl<QPushButton>(scenePage_, kAddSceneButton, du, 4, 82, 60, 14);
  AddControl<QPushButton>(scenePage_, kRemoveSceneButton, du, 68, 82, 60, 14);
  AddControl<QPushButton>(scenePage_, kMonitorDefaultButton, du, 146, 82, 80, 14);
  AddLabel(scenePage_, kRotationLabel, du, 4, 100, 102, 12);
  // The pointer is kept because the spin box is neither a button nor a combo box: the general
  // connection loop below passes it over, and it gets its range, value and handler separately.
  auto* rotationMinutes = AddControl<QSpinBox>(scenePage_, kRotationMinutesBox, du, 107, 100, 44, 12);
  AddControl<QComboBox>(scenePage_, kRotationOrderList, du, 153, 100, 73, 12);
  AddControl<QCheckBox>(scenePage_, kRotationPerMonitorBox, du, 7, 116, 219, 8);

  AddLabel(this, kLanguageLabel, du, 7, 199, 35, 11);
  auto* languageList = AddControl<QComboBox>(this, kLanguageList, du, 48, 198, 80, 12);
  AddControl<QPushButton>(this, kMoreWallpapersButton, du, 145, 197, 98, 16);
  AddControl<QPushButton>(this, kFaqButton, du, 145, 216, 98, 16);
  AddControl<QPushButton>(this, kHideButton, du, 145, 235, 98, 16);
  AddControl<QCheckBox>(this, kNoStartupDialogBox, du, 7, 220, 131, 8);
  AddControl<QCheckBox>(this, kAutorunBox, du, 7, 232, 131, 11);
  // Purely a drawn line, so it has no id.
  auto* line = AddControl<QFrame>(this, 0, du, 5, 255, 240, 1);
  line->setObjectName(QStringLiteral("etchedLine"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  // A sunken line needs a dark and a light row of pixels. One unit can round to less: with a font
  // 11 pixels high it is (11 + 4) / 8 = 1.
  line->setFixedHeight(std::max(2, line->height()));

  // The language names are the same in every language.
  languageList->addItems({QStringLiteral("English"), QStringLiteral("Deutsch"), QStringLiteral("Fran\u00e7ais")});
  Settings& settings = controls_.PlayerSettings();
  // An entry's position is the stored language number: 0 English, 1 German, 2 French, as in
  // Settings::LanguageFromLocale. A stored -1, no language chosen yet, leaves the list without a
  // selection.
  SelectEntry(languageList, settings.Get(kLanguage));

  SetChecked(kIconSmoothingBox, settings.Get(kIconSmoothing) != 0);
  // The box says the opposite of the setting: "Show dialog" of 0 checks it, and OnCommand turns
  // the value round again when it is clicked.
  SetChecked(kNoStartupDialogBox, settings.Get(kShowDialog) == 0);
  SetChecked(kShowIconsBox, controls_.IconsVisible());
  // Checked only if the autostart entry starts this very executable; an entry that starts another
  // copy of the player leaves the box clear.
  SetChecked(kAutorunBox, settings.IsAutostartSelf(executable_));
  SetChecked(kSpanMonitorsBox, settings.Get(kSpanMonitors) != 0);
  SetChecked(kRotationPerMonitorBox, settings.Get(kRotationPerMonitor) != 0);
  RefreshPauseBoxes();
  // The value is written when the box is left or stepped, not at every digit typed.
  rotationMinutes->setRange(0, kMaxRotationMinutes);
  rotationMinutes->setSuffix(QStringLiteral(" min"));
  rotationMinutes->setKeyboardTracking(false);
  // A stored value outside the range is shown at its nearest end, 20000 as 10080 for instance. As
  // valueChanged is connected only afterwards, showing it does not rewrite the setting.
  rotationMinutes->setValue(std::clamp(settings.Get(kRotationMinutes), 0, rotationMinutes->maximum()));
  // The setting is stored before the player is told, so that the new period is already in Settings
  // when the rotation is applied.
  connect(rotationMinutes, &QSpinBox::valueChanged, this, [this](int minutes) {
    controls_.PlayerSettings().Set(kRotationMinutes, minutes);
    controls_.ApplySceneRotation();
  });
  for (const OwnIconBox& box : kOwnIconBoxes) SetChecked(box.control, settings.Get(box.setting) != 0);

  // The previews are made by this program in a child process.
  thumbnails_ = std::make_unique<ThumbnailQueue>(
      ThumbnailDirectory(),
      [this](const std::filesystem::path& scene, const QImage& picture) {
        // The picture may arrive after the grid has been refilled, which deletes the old items.
        // The item is therefore looked up by its scene's path each time, and a picture whose scene
        // has left the grid is dropped.
        if (QListWidgetItem* item = sceneGrid_->ItemOf(scene)) item->setIcon(PreviewIcon(picture));
      },
      QCoreApplication::applicationFilePath());
  sceneGrid_->OnDrop([this](const std::vector<std::filesystem::path>& files) { AddSceneFiles(files); });
  // itemClicked comes from the user's clicks and not from setCurrentItem, so marking the playing
  // scene in SelectPlayedScene does not choose it again.
  connect(sceneGrid_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const std::filesystem::path file = SceneGrid::FileOf(item), chosen = ChosenMonitorScene();
    std::error_code ec;
    // The carried scene has an empty path, which names no file that could be compared, so it is
    // matched by emptiness. For real files, equivalent also recognises one file under two
    // spellings or through a link, and gives false when one is missing.
    const bool playing = file.empty() ? chosen.empty() : std::filesystem::equivalent(file, chosen, ec);
    // A click on the scene already showing writes nothing; a monitor that follows "Scene" thus
    // gets no entry of its own from a click on that same scene.
    if (!playing) UseSceneFile(file);
  });
  // Follows selections made by code as well as by the user, and the null item after the grid is
  // cleared. It is connected before the grid is first filled, so the button's first state comes
  // from here too. The carried scene has no file and cannot be removed.
  connect(sceneGrid_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    Control(kRemoveSceneButton)->setEnabled(item && !SceneGrid::FileOf(item).empty());
  });
  // Ends by filling the grid, which asks thumbnails_ for previews, so the queue, the grid and the
  // pages must all exist by now.
  ApplyLanguageTexts();
  RefreshSceneName();

  // Every click and every chosen entry goes through the command table.
  for (QWidget* page : std::array<QWidget*, 6>{this, animationPage_, iconsPage_, screenPage_, pausePage_, scenePage_}) {
    // Reaches only controls that exist at this point: a button or list created after this loop
    // would have no command.
    for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const int id = child->property(kControlIdProperty).toInt();
      if (auto* button = qobject_cast<QAbstractButton*>(child)) {
        // clicked is emitted for the user's clicks and not for setChecked, so the Refresh methods
        // can set boxes without running commands. Check boxes are buttons too and have already
        // changed state when it arrives.
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id, kClicked); });
      } else if (auto* list = qobject_cast<QComboBox*>(child)) {
        connect(list, &QComboBox::activated, this, [this, id] { OnCommand(id, kSelectionChosen); });
      }
    }
  }
}

// Searches the dialog first and then each page, and returns the first match, so an id may be used
// only once across all of them. Null when no control has the id.
QWidget* SettingsDialog::Control(int id) const {
  for (const QWidget* parent :
       std::array<const QWidget*, 6>{this, animationPage_, iconsPage_, screenPage_, pausePage_, scenePage_}) {
    if (QWidget* control = FindControl(parent, id)) return control;
  }
  return nullptr;
}

QWidget* SettingsDialog::Page(int id) const {
  if (id == kAnimationPageId) return animationPage_;
  if (id == kIconsPageId) return iconsPage_;
  if (id == kPausePageId) return pausePage_;
  if (id == kScreenPageId) return screenPage_;
  if (id == kScenePageId) return scenePage_;
  return nullptr;
}

// Carries out the command of one control. Check boxes are read after they have toggled, so
// IsChecked gives the state wanted. Values are stored before the player is told to apply them,
// since it shares this Settings object.
void SettingsDialog::OnCommand(int id, int notification) {
  Settings& settings = controls_.PlayerSettings();
  // The lists act only on a chosen entry, never on an empty selection.
  const bool chosen = notification == kSelectionChosen && SelectedEntry(id) >= 0;
  switch (id) {
    case kHideButton:
      hide();
      break;
    case kMoreWallpapersButton:
      site_.OpenSitePage(kMoreWallpapersQueryString);
      break;
    case kFaqButton:
      site_.OpenSitePage(kFaqQueryString);
      break;
    case kAutorunBox:
      settings.SetAutostart(IsChecked(kAutorunBox), executable_);
      break;
    case kNoStartupDialogBox:
      settings.Set(kShowDialog, IsChecked(kNoStartupDialogBox) ? 0 : 1);
      break;
    case kShowIconsBox:
      // This toggles the player's state instead of passing on the box's, so the two must agree
      // beforehand; RefreshShowIconsBox brings the box into line.
      controls_.ToggleIcons();
      break;
    case kIconSmoothingBox:
      ToggleIconSmoothing(controls_);
      break;
    case kPriorityList:
      // The entry's number is stored as the pacing index. Settings::TimerPeriod turns 0, 1 and 2
      // into 5 × 2 = 10, 5 × 6 = 30 and 5 × 12 = 60 milliseconds.
      if (chosen) settings.Set(kSleepTime, SelectedEntry(kPriorityList));
      break;
    case kLanguageList:
      if (chosen) {
        settings.Set(kLanguage, SelectedEntry(kLanguageList));
        // The language has to be switched before the texts are applied, because Text reads each
        // string from languages_.
        languages_.SelectLanguage(settings.Get(kLanguage));
        ApplyLanguageTexts();
        controls_.ApplyOwnIcons();  // the home and trash labels
      }
      break;
    case kPositionList:
      if (chosen) ChoosePicturePosition(controls_, SelectedEntry(kPositionList));
      break;
    case kRenderScaleList:
      // Passes the entry's number, not a percentage: the list runs automatic, 100, 75, 50, while
      // the setting holds 0 or the percentage itself. RenderingScaleEntry makes the way back when
      // the list is filled.
      if (chosen) ChooseRenderingScale(controls_, SelectedEntry(kRenderScaleList));
      break;
    case kIconSizeList:
      if (chosen) {
        settings.Set(kIconSize, SelectedEntry(kIconSizeList));
        controls_.ApplyIconSize(SelectedEntry(kIconSizeList));
      }
      break;
    case kAddSceneButton:
      OpenSceneFileDialog();
      break;
    case kRemoveSceneButton:
      RemoveSelectedScene();
      break;
    case kMonitorDefaultButton:
      UseDefaultScene();
      break;
    case kRotationOrderList:
      if (chosen) {
        settings.Set(kRotationOrder, SelectedEntry(kRotationOrderList));
        controls_.ApplySceneRotation();
      }
      break;
    case kMonitorList:
      if (chosen) {
        // Entry 0 stands for all monitors and becomes -1; entry 1 becomes 0, the first of
        // monitors_. This only changes which monitor the page is about and writes no setting.
        chosenMonitor_ = SelectedEntry(kMonitorList) - 1;
        RefreshSceneName();
      }
      break;
    case kRotationPerMonitorBox:
      settings.Set(kRotationPerMonitor, IsChecked(kRotationPerMonitorBox) ? 1 : 0);
      controls_.ApplySceneRotation();
      break;
    case kSpanMonitorsBox:
      settings.Set(kSpanMonitors, IsChecked(kSpanMonitorsBox) ? 1 : 0);
      controls_.ApplyMonitorLayout();
      break;
    default:
      // The boxes from the two tables have no case of their own and are found here by id. An id in
      // neither table does nothing.
      for (const OwnIconBox& box : kOwnIconBoxes) {
        if (id != box.control) continue;
        settings.Set(box.setting, IsChecked(id) ? 1 : 0);
        controls_.ApplyOwnIcons();
      }
      for (const PauseBox& box : kPauseBoxes) {
        if (id != box.control) continue;
        settings.Set(box.setting, IsChecked(id) ? 1 : 0);
        controls_.ApplyPauseRules();
      }
      break;
  }
}

// Captions everything in the current language. The combo boxes are emptied and refilled for this,
// which loses their selection, so each is selected again from its setting.
void SettingsDialog::ApplyLanguageTexts() {
  Settings& settings = controls_.PlayerSettings();
  setWindowTitle(Text(kSettingsTitleString));
  SetControlText(kPriorityLabel, kPriorityLabelString);
  SetControlText(kNoStartupDialogBox, kNoStartupDialogString);
  SetControlText(kShowIconsBox, kShowIconsString);
  SetControlText(kIconSmoothingBox, kIconSmoothingString);
  SetControlText(kAutorunBox, kAutorunString);
  SetControlText(kLanguageLabel, kLanguageLabelString);
  SetControlText(kMoreWallpapersButton, kMoreWallpapersString);
  SetControlText(kFaqButton, kFaqString);
  SetControlText(kHideButton, kHideWindowString);
  SetControlText(kPositionLabel, kPositionLabelString);
  // The order of the strings is part of the stored format: an entry's position is the setting's
  // value. The same holds for the position, icon size and rotation order lists, so new entries can
  // only go at the end.
  FillList(kPriorityList, {kPriorityHighString, kPriorityNormalString, kPriorityLowString}, settings.Get(kSleepTime));
  tabs_->setTabText(0, Text(kAnimationTabString));
  tabs_->setTabText(1, Text(kIconsTabString));
  tabs_->setTabText(2, Text(kScreenTabString));
  FillList(kPositionList, {kStretchString, kFitString, kFillString}, settings.Get(kPicPos));
  SetControlText(kSpanMonitorsBox, kSpanMonitorsString);
  SetControlText(kIconSizeLabel, kIconSizeLabelString);
  FillList(kIconSizeList, {kIconSizeSmallString, kIconSizeMediumString, kIconSizeLargeString}, settings.Get(kIconSize));
  tabs_->setTabText(tabs_->indexOf(pausePage_), Text(kPauseTabString));
  for (const PauseBox& box : kPauseBoxes) SetControlText(box.control, box.text);
  for (const OwnIconBox& box : kOwnIconBoxes) SetControlText(box.control, box.text);
  SetControlText(kRenderScaleLabel, kRenderScaleLabelString);
  FillList(kRenderScaleList,
           {kRenderScaleAutomaticString, kRenderScale100String, kRenderScale75String, kRenderScale50String},
           RenderingScaleEntry(settings.Get(kRenderingScale)));
  tabs_->setTabText(tabs_->indexOf(scenePage_), Text(kSceneTabString));
  SetControlText(kSceneLabel, kSceneLabelString);
  SetControlText(kAddSceneButton, kAddSceneString);
  SetControlText(kRemoveSceneButton, kRemoveSceneString);
  SetControlText(kMonitorDefaultButton, kMonitorDefaultString);
  SetControlText(kRotationLabel, kRotationLabelString);
  if (auto* minutes = qobject_cast<QSpinBox*>(Control(kRotationMinutesBox))) {
    // A spin box shows this text in place of its lowest value, so 0 reads as "never" in the chosen
    // language and not as "0 min".
    minutes->setSpecialValueText(Text(kRotationNeverString));
  }
  FillList(kRotationOrderList, {kRotationInTurnString, kRotationShuffleString}, settings.Get(kRotationOrder));
  SetControlText(kRotationPerMonitorBox, kRotationPerMonitorString);
  // The monitors come before the grid, because the grid's selection depends on chosenMonitor_,
  // which is worked out anew here. Both hold translated text and so have to be rebuilt.
  RefreshMonitorList();
  RefreshSceneGrid();
}

void SettingsDialog::RefreshIconSmoothingBox() {
  SetChecked(kIconSmoothingBox, controls_.PlayerSettings().Get(kIconSmoothing) != 0);
}

void SettingsDialog::RefreshNoStartupDialogBox() {
  SetChecked(kNoStartupDialogBox, controls_.PlayerSettings().Get(kShowDialog) == 0);
}

void SettingsDialog::RefreshShowIconsBox() { SetChecked(kShowIconsBox, controls_.IconsVisible()); }

void SettingsDialog::RefreshPicturePositionList() {
  SelectEntry(qobject_cast<QComboBox*>(Control(kPositionList)), controls_.PlayerSettings().Get(kPicPos));
}

void SettingsDialog::RefreshPauseBoxes() {
  for (const PauseBox& box : kPauseBoxes) SetChecked(box.control, controls_.PlayerSettings().Get(box.setting) != 0);
}

// Shows the scene of the chosen monitor, or the player's own name for the scene when all monitors
// are chosen, and marks it in the grid. A chosenMonitor_ of 0 or more must be a valid index into
// monitors_.
void SettingsDialog::RefreshSceneName() {
  if (auto* name = qobject_cast<QLabel*>(Control(kSceneNameLabel))) {
    name->setText(chosenMonitor_ < 0 ? QString::fromStdString(controls_.SceneName()) : MonitorSceneName());
  }
  // Only a monitor with an entry of its own can go back to the default.
  if (QWidget* button = Control(kMonitorDefaultButton)) {
    // The table is read from the file at each Get, so an entry changed by another process counts
    // here at once.
    button->setEnabled(chosenMonitor_ >= 0 && OwnSceneOf(controls_.PlayerSettings().Get(kMonitorScenes),
                                                         monitors_[static_cast<size_t>(chosenMonitor_)]));
  }
  SelectPlayedScene();
}

// Rebuilds monitors_ and the chooser together, since entry i + 1 of the list must stand for
// monitors_[i].
void SettingsDialog::RefreshMonitorList() {
  auto* list = qobject_cast<QComboBox*>(Control(kMonitorList));
  if (!list) return;
  // The choice is remembered by name, because indexes shift when monitors come and go. It has to
  // be taken before monitors_ is replaced.
  const std::string chosen = chosenMonitor_ >= 0 ? monitors_[static_cast<size_t>(chosenMonitor_)].name : "";
  monitors_ = controls_.MonitorIds();
  chosenMonitor_ = -1;
  list->clear();
  list->addItem(Text(kAllMonitorsString));
  // The monitors below this index are plugged in; those appended after it exist only as entries in
  // the setting and are labelled as not connected.
  const size_t connected = monitors_.size();
  // Then the monitors not plugged in now that have an entry, so that it can be changed or dropped.
  for (std::string& name : EntriesNotConnected(controls_.PlayerSettings().Get(kMonitorScenes), monitors_)) {
    monitors_.push_back(MonitorId{std::move(name), {}});
  }
  for (size_t i = 0; i < monitors_.size(); ++i) {
    const MonitorId& monitor = monitors_[i];
    const QString name = QString::fromStdString(monitor.name);
    list->addItem(i < connected ? name : Text(kNotConnectedMonitorString).arg(name));
    list->setItemData(list->count() - 1, QString::fromStdString(monitor.description), Qt::ToolTipRole);
    // The entry just added is at count - 1, and the first entry is "all monitors", hence count -
    // 2: the first monitor makes the count 2 and gets index 0. If the name is not found again, the
    // choice stays at all monitors.
    if (!chosen.empty() && monitor.name == chosen) chosenMonitor_ = list->count() - 2;
  }
  list->setCurrentIndex(chosenMonitor_ + 1);
}

// Drops the chosen monitor's own entry, so that it follows "Scene" again. With all monitors chosen
// there is no entry to drop.
void SettingsDialog::UseDefaultScene() {
  if (chosenMonitor_ < 0) return;
  Settings& settings = controls_.PlayerSettings();
  const std::string entry = EntryNameOf(settings.Get(kMonitorScenes), monitors_[static_cast<size_t>(chosenMonitor_)]);
  if (!ForgetMonitorScene(settings, entry)) {
    ShowSceneError(QString::fromStdString("cannot write the settings file " + settings.File().string()));
    return;
  }
  controls_.SceneChosen();
  // A monitor not plugged in leaves the chooser with its entry.
  RefreshMonitorList();
  // Comes after the list is rebuilt, as the choice may have fallen back to all monitors, whose
  // scene is then the one to name and mark.
  RefreshSceneName();
}

// An empty path means the carried scene. A monitor without an entry of its own gives what "Scene"
// names.
std::filesystem::path SettingsDialog::ChosenMonitorScene() const {
  Settings& settings = controls_.PlayerSettings();
  if (chosenMonitor_ < 0) return settings.Get(kScene);
  return SceneOfMonitor(settings.Get(kMonitorScenes), settings.Get(kScene),
                        monitors_[static_cast<size_t>(chosenMonitor_)]);
}

// The name the grid gives the chosen monitor's scene; a scene outside the
// library goes by its file's name.
QString SettingsDialog::MonitorSceneName() const {
  const std::filesystem::path scene = ChosenMonitorScene();
  for (int i = 0; i < sceneGrid_->count(); ++i) {
    const std::filesystem::path file = SceneGrid::FileOf(sceneGrid_->item(i));
    std::error_code ec;
    if (file.empty() ? scene.empty() : std::filesystem::equivalent(file, scene, ec)) {
      // The carried scene's item has a second line that says so; only the first line is the name.
      return sceneGrid_->item(i)->text().section(QLatin1Char('\n'), 0, 0);
    }
  }
  return QFile::decodeName(scene.stem().c_str());
}

// Clearing deletes the items along with the selection, so pointers to items must not be kept
// across this call, and the playing scene is marked again at the end.
void SettingsDialog::RefreshSceneGrid() {
  sceneGrid_->clear();
  for (const LibraryScene& scene : ListLibrary(UserScenesDirectory())) {
    QString text = QString::fromStdString(scene.name);
    if (scene.Carried()) text += QStringLiteral("\n") + Text(kCarriedSceneString);
    auto* item = new QListWidgetItem(text, sceneGrid_);
    // The path kept here is what the click, the removal and the thumbnail callback go by; it is
    // empty for the carried scene.
    item->setData(SceneGrid::kFileRole, QFile::decodeName(scene.file.c_str()));
    item->setToolTip(scene.problem.empty() ? QFile::decodeName(scene.file.filename().c_str())
                                           : QString::fromStdString(scene.problem));
    // A null picture means that the preview is not ready yet; the item gets a grey tile until the
    // queue's callback delivers it.
    const QImage preview = thumbnails_->Request(scene.file);
    item->setIcon(preview.isNull() ? WaitingIcon() : PreviewIcon(preview));
  }
  SelectPlayedScene();
}

// The item of the scene the chosen monitor shows (all monitors: the one
// "Scene" names), else the carried scene's.
void SettingsDialog::SelectPlayedScene() {
  if (!sceneGrid_ || sceneGrid_->count() == 0) return;
  const std::filesystem::path chosen = ChosenMonitorScene();
  // Counts on the carried scene being the first item. It stays marked when no other item matches:
  // for an empty path, for a file that is gone and for a scene outside the library, since
  // equivalent then gives false.
  QListWidgetItem* played = sceneGrid_->item(0);
  for (int i = 1; i < sceneGrid_->count(); ++i) {
    std::error_code ec;
    if (std::filesystem::equivalent(SceneGrid::FileOf(sceneGrid_->item(i)), chosen, ec)) played = sceneGrid_->item(i);
  }
  // Emits currentItemChanged, which updates the remove button, but not itemClicked, so no scene is
  // chosen by it.
  sceneGrid_->setCurrentItem(played);
}

// open returns at once, so the player keeps running while the file dialog is up; the files chosen
// arrive later through filesSelected, and cancelling sends nothing. The dialog deletes itself when
// it closes.
void SettingsDialog::OpenSceneFileDialog() {
  auto* files = new QFileDialog(this, Text(kAddScenesTitleString));
  files->setObjectName(QStringLiteral("sceneFileDialog"));
  files->setAttribute(Qt::WA_DeleteOnClose);
  files->setFileMode(QFileDialog::ExistingFiles);
  files->setNameFilters({Text(kSceneDocumentsFilterString) + QStringLiteral(", ") +
                             Text(kWallpaperExecutablesFilterString) + QStringLiteral(" (*.kvr *.exe)"),
                         Text(kSceneDocumentsFilterString) + QStringLiteral(" (*.kvr)"),
                         Text(kWallpaperExecutablesFilterString) + QStringLiteral(" (*.exe)"),
                         Text(kAllFilesFilterString) + QStringLiteral(" (*)")});
  connect(files, &QFileDialog::filesSelected, this, [this](const QStringList& names) {
    std::vector<std::filesystem::path> chosen;
    // encodeName gives the bytes the file system uses, so names with accents or other scripts
    // still lead to the same file.
    for (const QString& name : names) chosen.emplace_back(QFile::encodeName(name).toStdString());
    AddSceneFiles(chosen);
  });
  files->open();
}

// Serves both the file dialog and files dropped on the grid. A file that fails does not stop the
// others: if the second of three fails, the first and third are kept, and one message at the end
// collects the errors.
void SettingsDialog::AddSceneFiles(const std::vector<std::filesystem::path>& files) {
  QStringList errors;
  for (const auto& file : files) {
    std::string error;
    if (!KeepSceneCopy(file, UserScenesDirectory(), &error)) errors << QString::fromStdString(error);
  }
  RefreshSceneGrid();
  if (!errors.isEmpty()) ShowSceneError(errors.join(QStringLiteral("\n\n")));
}

void SettingsDialog::UseSceneFile(const std::filesystem::path& file) {
  Settings& settings = controls_.PlayerSettings();
  // The entry of the chosen monitor, by the name it has in the setting.
  const std::string monitor =
      chosenMonitor_ < 0 ? std::string()
                         : EntryNameOf(settings.Get(kMonitorScenes), monitors_[static_cast<size_t>(chosenMonitor_)]);
  std::string error;
  const bool carried = file.empty();
  // There are four cases: the carried scene or a file, each for all monitors (an empty name) or
  // for one. For one monitor the carried scene is set with an empty path, which differs from
  // UseDefaultScene, where the entry is dropped and the monitor follows "Scene".
  if (carried ? !(monitor.empty() ? SetSceneForAll(settings, {}) : SetMonitorScene(settings, monitor, {}))
              : !ChooseScene(file, settings, UserScenesDirectory(), &error, monitor)) {
    // Only ChooseScene fills in an error text; without one, the settings file could not be
    // written.
    ShowSceneError(QString::fromStdString(
        error.empty() ? "cannot write the settings file " + controls_.PlayerSettings().File().string() : error));
    // The click has already moved the selection to the refused scene, so it goes back to the one
    // that is playing.
    SelectPlayedScene();
    return;
  }
  controls_.SceneChosen();
  RefreshSceneName();
}

// Removes the selected scene from the library. The remove button is disabled while the selected
// item is the carried scene, which has no file.
void SettingsDialog::RemoveSelectedScene() {
  const std::filesystem::path file = SceneGrid::FileOf(sceneGrid_->currentItem());
  bool fellBack = false;
  std::vector<std::string> monitorsFellBack;
  std::string error;
  if (!RemoveLibraryScene(file, controls_.PlayerSettings(), &fellBack, &monitorsFellBack, &error)) {
    ShowSceneError(QString::fromStdString(error));
    return;
  }
  RefreshSceneGrid();
  // The player is told only if "Scene" or a monitor's entry named the removed scene and fell back;
  // removing a scene that is not in use leaves playback alone.
  if (fellBack || !monitorsFellBack.empty()) {
    controls_.SceneChosen();
    RefreshSceneName();
  }
}

// Shown without waiting for an answer, so the caller carries on at once; the box deletes itself
// when it is closed.
void SettingsDialog::ShowSceneError(const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Warning, Text(kSceneErrorTitleString), text, QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName(QStringLiteral("sceneError"));
  box->show();
}

// The close is refused and the dialog only hidden, so the same object, with its controls and
// chosen monitor, can be shown again.
void SettingsDialog::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
}

void SettingsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RefreshMonitorList();  // monitors may have come or gone while it was hidden
  RefreshSceneGrid();    // `glimmerdeck add` and `remove` may have changed the library
}

// The Escape key ends up here and hides the dialog just as its close button does.
void SettingsDialog::reject() { hide(); }

// Deleting the thumbnail queue needs its complete type, which is included here. As a member the
// queue goes before the base class deletes the child widgets, and so before the grid that its
// callback uses.
SettingsDialog::~SettingsDialog() = default;

QString SettingsDialog::Text(int stringId) const {
  const std::string_view text = languages_.LocalizedString(stringId);
  // Converts by length, since a string_view need not end in a zero byte.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Handles labels and buttons, check boxes included. An id without a control, or one of another
// kind, is passed over.
void SettingsDialog::SetControlText(int id, int stringId) {
  QWidget* control = Control(id);
  if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(Text(stringId));
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(Text(stringId));
  }
}

void SettingsDialog::SetChecked(int id, bool checked) {
  if (auto* box = qobject_cast<QCheckBox*>(Control(id))) box->setChecked(checked);
}

bool SettingsDialog::IsChecked(int id) const {
  const auto* box = qobject_cast<QCheckBox*>(Control(id));
  return box && box->isChecked();
}

// Gives -1 both for an empty selection and for an id that is not a combo box, so OnCommand can ask
// for any control's id before it knows the kind.
int SettingsDialog::SelectedEntry(int id) const {
  const auto* list = qobject_cast<QComboBox*>(Control(id));
  return list ? list->currentIndex() : -1;
}

// Takes the entry to select as well, since clearing the list forgets it. A value with no entry,
// such as 7 in a list of three, leaves nothing selected.
void SettingsDialog::FillList(int id, std::initializer_list<int> stringIds, int32_t selected) {
  auto* list = qobject_cast<QComboBox*>(Control(id));
  if (!list) return;
  list->clear();
  for (int stringId : stringIds) list->addItem(Text(stringId));
  SelectEntry(list, selected);
}

}  // namespace gd
