/*
 * Shows the tray icon, its menu, the settings dialog and the message boxes, and passes what the
 * user chooses on to PlayerControls. Tray menu actions carry a command id and arrive at
 * OnMenuCommand through the event loop; window menus run modally, and their result goes to
 * OnWindowMenuChoice, which sends the settings command the same way as the tray. Texts are looked
 * up in languages_ at the time of use, so menus built later follow a change of language. On
 * Wayland the menu is attached to the icon and rebuilt after each command, elsewhere it is built
 * on a click.
 */
#include "host/TrayUi.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "desktop/icons/IconView.h"
#include "host/IconMenu.h"
#include "host/MenuCommands.h"
#include "host/PlayerControls.h"
#include "host/Settings.h"
#include "host/SettingsDialog.h"
#include "host/UiPictures.h"

namespace gd {
namespace {

// The length is passed along because a string_view need not end in a null character.
QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The path of the running executable, as the autostart entry names it.
std::filesystem::path RunningExecutable() {
  // An empty path tells the caller that the link could not be read.
  std::error_code ec;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

// Positions in the tray menu.
constexpr int kIconsSubmenu = 1, kPositionSubmenu = 2;

// On Wayland a menu of ours cannot pop up at the pointer: Qt's connection
// holds no surface of the player's to place it by. The tray
// (StatusNotifierItem host) shows the tray icon's menu itself; the desktop
// icons' menu is a window of its own, placed by the compositor.
bool OnWayland() {
  return QGuiApplication::platformName() == QLatin1String("wayland");
}

}  // namespace

// languages_ is declared before site_, which takes it as an argument. trayWatcher_ is declared
// last and so destroyed first, before the icon its callback uses.
TrayUi::TrayUi(PlayerControls& controls, std::filesystem::path executable, ProcessLauncher launch,
               std::span<const LanguageTable> tables)
    : controls_(controls),
      executable_(std::move(executable)),
      languages_(tables),
      site_(controls.PlayerSettings(), languages_, std::move(launch)),
      trayWatcher_(QDBusConnection::sessionBus(), [this] {
        // Without an icon there is nothing to renew: a tray that appears before AddTrayIcon or
        // after RemoveTrayIcon brings none up.
        if (icon_) AddTrayIcon();
      }) {
  languages_.SelectLanguage(controls_.PlayerSettings().ChooseLanguage());
}

TrayUi::~TrayUi() = default;

// Also runs again when a tray service appears: the old icon is then replaced, and the balloon is
// shown anew if a tray is available. The result is true even without a tray; TrayAvailable answers
// that question.
bool TrayUi::AddTrayIcon() {
  icon_ = std::make_unique<QSystemTrayIcon>(TrayIcon());
  icon_->setToolTip(Utf8(languages_.LocalizedString(kTrayTipString)).left(127));
  if (OnWayland()) {
    InstallTrayMenu();
  } else {
    connect(icon_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { OnTrayActivated(reason); });
  }
  icon_->show();
  // The balloon needs a tray to point from.
  if (TrayAvailable()) {
    icon_->showMessage(Utf8(languages_.LocalizedString(kBalloonTitleString)).left(63),
                       Utf8(languages_.LocalizedString(kBalloonTextString)).left(255), QSystemTrayIcon::NoIcon);
  }
  return true;
}

void TrayUi::RemoveTrayIcon() {
  menu_.reset();
  icon_.reset();
}

// The dialog is created even when the setting keeps it hidden, and the same one is reused
// afterwards. forceShow overrides the setting.
bool TrayUi::CreateSettingsDialog(bool forceShow) {
  if (!dialog_) dialog_ = std::make_unique<SettingsDialog>(controls_, languages_, site_, executable_);
  if (forceShow || controls_.PlayerSettings().Get(kShowDialog) != 0) {
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
  }
  return true;
}

bool TrayUi::TrayAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayUi::OnTrayActivated(QSystemTrayIcon::ActivationReason reason) {
  if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context &&
      reason != QSystemTrayIcon::DoubleClick)
    return;
  // popup returns at once, so menu_ has to keep the menu alive while it is open. The menu of the
  // previous click is destroyed here.
  menu_ = BuildMenu();
  if (menu_) menu_->popup(QCursor::pos());
}

void TrayUi::InstallTrayMenu() {
  if (!icon_) return;
  std::unique_ptr<QMenu> menu = BuildMenu();
  // The icon does not own its menu. It is pointed at the new one before the assignment below
  // destroys the old one.
  icon_->setContextMenu(menu.get());
  menu_ = std::move(menu);
}

// Null when the language tables have no such menu or it has no popup; callers must check before
// they open it.
std::unique_ptr<QMenu> TrayUi::BuildMenu() {
  const MenuTemplate* resource = languages_.LocalizedMenu(kTrayMenuId);
  if (!resource || resource->popups.empty()) return nullptr;

  // Adds `items` to `menu`, submenus owned by their parent menu.
  auto fill = [this](auto& self, QMenu* menu, const std::vector<MenuItem>& items) -> void {
    // An item with children becomes a submenu whatever its command is; one without children is a
    // separator when its command is 0 and an action otherwise. The lambda gets itself as an
    // argument to recurse.
    for (const MenuItem& item : items) {
      if (!item.items.empty()) {
        self(self, menu->addMenu(Utf8(item.text)), item.items);
      } else if (item.command == 0) {
        menu->addSeparator();
      } else {
        QAction* action = menu->addAction(Utf8(item.text));
        const int32_t id = item.command;
        action->setData(id);
        // Queued, so a command that ends the player never runs inside the menu's own code.
        connect(action, &QAction::triggered, this, [this, id] { OnMenuCommand(id); }, Qt::QueuedConnection);
      }
    }
  };
  auto menu = std::make_unique<QMenu>();
  fill(fill, menu.get(), resource->popups.front().items);

  // Check marks: the picture position by its position in the submenu, then
  // the icon display and the icon smoothing.
  const QList<QAction*> items = menu->actions();
  // Positions outside the menu, and items without a submenu, give null, which check passes over. A
  // shorter menu in some table thus loses its marks and nothing else.
  auto submenu = [&](int position) { return position < items.size() ? items[position]->menu() : nullptr; };
  auto check = [](QMenu* sub, int position, bool checked) {
    if (!sub || position < 0 || position >= sub->actions().size()) return;
    QAction* action = sub->actions()[position];
    action->setCheckable(true);
    action->setChecked(checked);
  };
  Settings& settings = controls_.PlayerSettings();
  if (QMenu* positions = submenu(kPositionSubmenu)) {
    // The index in the submenu is compared with the stored picture position, so the entries must
    // stand in the order of those values: with kPicPos at 1, the second entry is marked.
    for (int i = 0; i < positions->actions().size(); ++i) check(positions, i, i == settings.Get(kPicPos));
  }
  QMenu* icons = submenu(kIconsSubmenu);
  check(icons, 0, controls_.IconsVisible());
  check(icons, 1, settings.Get(kIconSmoothing) != 0);
  return menu;
}

// The command runs first so that the rebuilt menu shows its effect. Rebuilding destroys the menu
// the action came from, which the queued connection makes possible.
void TrayUi::OnMenuCommand(int32_t id) {
  RunMenuCommand(id);
  // A menu the tray shows carries its check marks: it is made anew, checked as things are now.
  if (OnWayland()) InstallTrayMenu();
}

// Commands that change something the dialog also shows refresh its control when the dialog exists.
// Unknown ids do nothing.
void TrayUi::RunMenuCommand(int32_t id) {
  switch (id) {
    case kExitCommand:
      controls_.Close();
      break;
    case kMoreWallpapersCommand:
      site_.OpenSitePage(kMoreWallpapersQueryString);
      break;
    case kSettingsCommand:
      CreateSettingsDialog(true);
      break;
    case kShowIconsCommand:
      controls_.ToggleIcons();
      if (dialog_) dialog_->RefreshShowIconsBox();
      break;
    case kIconSmoothingCommand:
      ToggleIconSmoothing(controls_);
      if (dialog_) dialog_->RefreshIconSmoothingBox();
      break;
    case kStretchCommand:
    case kFitCommand:
    case kFillCommand:
      // The distance from kStretchCommand is the picture position: stretch gives 0, and the ids of
      // fit and fill must follow in the order of the positions.
      ChoosePicturePosition(controls_, id - kStretchCommand);
      if (dialog_) dialog_->RefreshPicturePositionList();
      break;
    default:
      break;
  }
}

void TrayUi::ShowIconMenu(IconView& view) {
  view.SetNewFolderName(NewFolderName());
  const std::unique_ptr<QMenu> menu = BuildWindowMenu(view.ContextMenu());
  // exec blocks until the menu closes and returns null when nothing was chosen. The action belongs
  // to the menu, so its data is read while the menu still lives.
  if (const QAction* chosen = menu->exec(QCursor::pos())) OnWindowMenuChoice(chosen->data().toInt(), &view);
}

// There is no icon view here, hence no icon entries and a null view for the choice. An empty menu
// is not opened.
void TrayUi::ShowPreviewMenu() {
  const std::unique_ptr<QMenu> menu = BuildWindowMenu({});
  if (menu->isEmpty()) return;
  if (const QAction* chosen = menu->exec(QCursor::pos())) OnWindowMenuChoice(chosen->data().toInt(), nullptr);
}

std::unique_ptr<QMenu> TrayUi::BuildWindowMenu(const std::vector<IconMenuEntry>& entries) {
  std::unique_ptr<QMenu> menu = BuildIconMenu(entries, languages_);
  if (!controls_.OffersUseAsWallpaper()) return menu;
  // With no entries first is null, and insertAction then appends. Otherwise the order becomes the
  // wallpaper action, a separator, then the former first entry.
  QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().front();
  auto* use = new QAction(Utf8(languages_.LocalizedString(kUseAsWallpaperString)), menu.get());
  use->setData(kUseAsWallpaperAction);
  menu->insertAction(first, use);
  if (first) menu->insertSeparator(first);
  return menu;
}

void TrayUi::OnWindowMenuChoice(int action, IconView* view) {
  // Tested before the cast, because this value shares the action's data with the IconCommand
  // numbers and must stay distinct from them.
  if (action == kUseAsWallpaperAction) {
    // An empty string means success.
    if (const std::string error = controls_.UseAsWallpaper(); !error.empty()) ShowSceneError(error);
    return;
  }
  const auto command = static_cast<IconCommand>(action);
  // Emptying the trash cannot be undone: it waits for the user's yes.
  if (command == IconCommand::EmptyTrash && !AskToEmptyTrash()) return;
  if (command == IconCommand::Settings) {
    OnMenuCommand(kSettingsCommand);
  } else if (view) {
    view->Trigger(command);
  }
}

void TrayUi::SceneChanged() {
  if (dialog_) dialog_->RefreshSceneName();
}

void TrayUi::ShowSceneError(const std::string& error) {
  auto* box = new QMessageBox(QMessageBox::Warning, Utf8(languages_.LocalizedString(kSceneErrorTitleString)),
                              QString::fromStdString(error), QMessageBox::Ok);
  // The box has no parent and show returns at once, so closing it is what frees it.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName(QStringLiteral("sceneError"));
  box->show();
}

bool TrayUi::AskToTrustLauncher(const std::string& name) {
  QMessageBox box(QMessageBox::Warning, Utf8(languages_.LocalizedString(kTrustTitleString)),
                  Utf8(languages_.LocalizedString(kTrustQuestionString)).arg(QString::fromStdString(name)));
  QPushButton* trust = box.addButton(Utf8(languages_.LocalizedString(kTrustButtonString)), QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Cancel);
  // Enter and Escape both lead to Cancel, so agreeing takes a deliberate choice of the other
  // button.
  box.setDefaultButton(QMessageBox::Cancel);
  box.exec();
  return box.clickedButton() == trust;
}

bool TrayUi::AskToEmptyTrash() {
  const QString title = Utf8(languages_.LocalizedString(kEmptyTrashString));
  QMessageBox box(QMessageBox::Warning, title, Utf8(languages_.LocalizedString(kEmptyTrashQuestionString)));
  box.setObjectName(QStringLiteral("emptyTrashQuestion"));
  QPushButton* empty = box.addButton(title, QMessageBox::DestructiveRole);
  box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(QMessageBox::Cancel);
  box.exec();
  // Compared by pointer, since the value exec returns for a custom button does not identify it.
  // Closing the box counts as no.
  return box.clickedButton() == empty;
}

void TrayUi::ShowIconError(const std::string& error) {
  // Not modal: the desktop stays usable while the message is read.
  auto* box = new QMessageBox(QMessageBox::Warning, Utf8(languages_.LocalizedString(kDesktopErrorTitleString)),
                              QString::fromStdString(error), QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName(QStringLiteral("desktopError"));
  box->show();
}

std::string TrayUi::NewFolderName() const { return std::string(languages_.LocalizedString(kNewFolderString)); }

// The labels are filled by position, home first and then trash, and are copies of the current
// language's texts.
OwnIconLabels TrayUi::DesktopIconLabels() const {
  return {std::string(languages_.LocalizedString(kHomeIconString)),
          std::string(languages_.LocalizedString(kTrashIconString))};
}

std::unique_ptr<PlayerUi> MakePlayerUi(PlayerControls& controls) {
  return std::make_unique<TrayUi>(controls, RunningExecutable());
}

}  // namespace gd
