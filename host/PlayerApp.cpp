#include "host/PlayerApp.h"

#include <X11/keysym.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "desktop/PlayerEvents.h"
#include "desktop/PlayerMessages.h"
#include "desktop/PointerPlace.h"
#include "desktop/WorkArea.h"
#include "desktop/icons/DesktopFolder.h"
#include "desktop/icons/DroppedFiles.h"
#include "desktop/icons/FileDrag.h"
#include "desktop/icons/IconPlaces.h"
#include "document/DocumentError.h"
#include "host/CommandSocket.h"
#include "host/DesktopFollow.h"
#include "host/PauseWatch.h"
#include "host/PlayerRemote.h"
#include "host/SceneClasses.h"
#include "platform/files/UserDirectories.h"
#include "platform/renderer/GlContext.h"
#include "platform/x11/XErrorTrap.h"

namespace gd {
namespace {

// The monitors as the pause rules judge them, in root coordinates.
std::vector<ScreenRect> ScreenRects(const std::vector<MonitorRect>& monitors) {
  return {monitors.begin(), monitors.end()};
}

std::filesystem::path OwnExecutable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path{} : path;
}

}  // namespace

PlayerApp::PlayerApp(PlayerOptions options, PlayerUiFactory makeUi, std::ostream& err)
    : PlayerCore(std::move(options), std::move(makeUi), err) {}

PlayerApp::~PlayerApp() {
  Shutdown();
}

int PlayerApp::Run() {
  RegisterSceneClasses();
  display_ = OpenDisplay();
  if (!display_) {
    err_ << "glimmerdeck: there is no X display to play on (DISPLAY is " << DisplayName()
         << ").\nRun it inside an X11 session, or play the scene headless with 'glimmerdeck render'.\n";
    return 1;
  }
  // Qt gets its own connection to the same display, for the tray and the
  // dialog: through X as well, unless the user chose another platform.
  MakeApplication("xcb");
  InstallQuietXErrorHandler();

  // A preview in an ordinary window leaves the desktop player alone.
  if (!options_.ordinaryWindow) CloseRunningPlayers();
  // Listening before the window appears: a command sent as soon as it shows
  // waits for the player to take it once it runs.
  if (!options_.ordinaryWindow) ListenForCommands();
  desktop_.emplace(display_.get());
  if (!options_.ordinaryWindow) desktop_->Watch();
  // The monitors matter only on the desktop: a preview window shows one scene.
  if (!options_.ordinaryWindow) monitors_.emplace(display_.get()), monitors_->Watch();
  try {
    // With the visual the renderer presents to most cheaply; a window that
    // follows the desktop elsewhere keeps it, as the device's context does.
    window_ = std::make_unique<PlayerWindow>(display_.get(), desktop_->FindPlayerPlace(), options_.ordinaryWindow,
                                             GlContext::WindowVisual(display_.get()));
    if (!options_.ordinaryWindow) window_->StayAbove(desktop_->CoveredDesktops());
  } catch (const std::runtime_error& e) {
    err_ << "glimmerdeck: " << e.what() << '\n';
    return 1;
  }

  try {
    if (!StartPlayer()) return 1;
  } catch (const std::exception& e) {
    ShowStartFailure(e.what());
    return 1;
  }

  xNotifier_ = std::make_unique<QSocketNotifier>(ConnectionFd(display_.get()), QSocketNotifier::Read);
  QObject::connect(xNotifier_.get(), &QSocketNotifier::activated, [this] { ServeX(); });
  StartClocks();
  // The rules may pause the player from its first moment on.
  pauseWatch_ = std::make_unique<PauseWatch>([this] { ApplyPauseRules(); });
  if (monitors_) pauseWatch_->SetMonitors(ScreenRects(monitors_->Read()));
  ApplyPauseRules();
  ServeX();  // events that arrived during start-up

  RunEventLoop();
  Shutdown();
  return 0;
}

void PlayerApp::CloseRunningPlayers() {
  CloseRunningPlayer(CommandSocketPath());
  // Players that listen on no socket (older ones) are closed through their windows.
  _XDisplay* display = display_.get();
  bool closedOne = false;
  for (const char* className : {kOlderPlayerClass, kPlayerClass}) {
    for (const XWindow window : FindPlayerWindows(display, className)) {
      XErrorTrap trap(display);  // it may be closing already
      SendDeleteWindow(display, window);
      closedOne = true;
    }
  }
  if (!closedOne) return;
  // Let the closed player let go of the desktop: 400 ms, and longer (within
  // bounds) while its window is still there.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline && (!FindPlayerWindows(display, kPlayerClass).empty() ||
                                                         !FindPlayerWindows(display, kOlderPlayerClass).empty())) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool PlayerApp::StartPlayer() {
  // The wallpaper made visible when the user started us by hand, and the
  // interface language chosen on the first start.
  if (!options_.ordinaryWindow && !settings_.IsAutostartSelf(OwnExecutable())) desktop_->ShowDesktop();
  settings_.ChooseLanguage();

  // The device on the player window, at the window's size, and the scene.
  player_.SetIconMode(true);  // the desktop icons are drawn over the scene
  const DeviceTarget target{display_.get(), window_->Id(), static_cast<UINT>(window_->Width()),
                            static_cast<UINT>(window_->Height())};
  if (!StartScene(target, "the player window")) return false;
  // Our view of the user's desktop folder, painted into the icon image.
  StartIcons(window_->Width(), window_->Height(), true);
  AcceptDrops();
  // Shown once the scene is there: a start that fails leaves the desktop as it was.
  window_->Show();
  if (!desktop_->SetRegionalIcons(window_->Id(), true)) return false;

  if (!StartUi()) return false;
  if (ui_) ApplyOwnIcons();  // their labels in the interface language
  return true;
}

void PlayerApp::ServeX() {
  if (!display_ || !window_) return;
  for (const PlayerEvent& event :
       TakePlayerEvents(display_.get(), *window_, drops_.get(), monitors_ ? &*monitors_ : nullptr)) {
    switch (event.kind) {
      case PlayerEvent::Close:
        Close();
        break;
      case PlayerEvent::Pause:
        Pause();
        break;
      case PlayerEvent::Resume:
        Resume();
        break;
      case PlayerEvent::ShowSettings:
        ShowSettings();
        break;
      case PlayerEvent::ReloadScene:
        ReloadScene();
        break;
      case PlayerEvent::DesktopResized:
        window_->FollowDesktop(event.width, event.height);
        ApplyMonitorLayout();
        if (icons_) {
          icons_->Resize(window_->Width(), window_->Height());
          ApplyIconLayout();
          icons_->Invalidate();  // the icon texture is made anew with the device
        }
        break;
      case PlayerEvent::DesktopsChanged:
        MoveWithDesktop(false);
        break;
      case PlayerEvent::MonitorsChanged:
        ApplyMonitorLayout();
        break;
      case PlayerEvent::Exposed:
        // The window shows again what was under another: it is drawn at
        // once, however still the scene.
        player_.Invalidate();
        if (!closing_) DrawFrame();
        break;
      case PlayerEvent::MouseDown:
      case PlayerEvent::MouseUp:
      case PlayerEvent::MouseMove:
      case PlayerEvent::KeyDown:
        OnInput(event);
        break;
      case PlayerEvent::Dropped:
        OnDrop(event);
        break;
      case PlayerEvent::WindowGone:
        MoveWithDesktop(true);
        break;
      case PlayerEvent::Other:
        break;
    }
  }
  ServeDrops();
}

void PlayerApp::MoveWithDesktop(bool windowGone) {
  if (closing_) return;
  if (windowGone) window_->Forget();
  std::unique_ptr<PlayerWindow> moved;
  try {
    moved = FollowDesktop(display_.get(), *desktop_, *window_, windowGone, DXUTIsRenderingPaused());
  } catch (const std::runtime_error& e) {
    err_ << "glimmerdeck: " << e.what() << "; the player ends.\n";
    Close();
    return;
  }
  // A file manager with one desktop window per monitor is covered by the
  // player's own window over the screen, kept above them.
  if (window_->Placement() == PlayerPlacement::DesktopTopLevel || moved) {
    (moved ? *moved : *window_).StayAbove(desktop_->CoveredDesktops());
  }
  if (!moved) return;
  drops_.reset();
  window_ = std::move(moved);
  AcceptDrops();
  ApplyMonitorLayout();
  if (icons_) {
    icons_->Resize(window_->Width(), window_->Height());
    ApplyIconLayout();
  }
  // No tick goes by without a frame in the new place.
  player_.Invalidate();
  DrawFrame();
}

void PlayerApp::AfterFrame() {
  window_->KeepInPlace();
}

void PlayerApp::ShowOnDesktop(bool shown) {
  desktop_->SetRegionalIcons(window_->Id(), shown);
  if (shown) {
    window_->Show();
  } else {
    window_->Hide();
  }
}

void PlayerApp::OnInput(const PlayerEvent& event) {
  const unsigned modifiers = event.state & (kShift | kControl);
  if (event.kind == PlayerEvent::MouseDown || event.kind == PlayerEvent::MouseUp) {
    OnPointer({event.kind == PlayerEvent::MouseDown ? PointerAction::Press : PointerAction::Release, event.x, event.y,
               event.button, modifiers, event.time});
    return;
  }
  IconView* view = IconInput();
  if (!view) return;
  if (event.kind == PlayerEvent::MouseMove) {
    view->MouseMove(event.x, event.y, modifiers);
    // Icons dragged out over another application's window are handed to it.
    if (view->Dragging() && PointerOverOtherWindow(display_.get(), window_->Id())) HandDragOver();
  } else if (event.kind == PlayerEvent::KeyDown) {
    static constexpr std::pair<unsigned long, ViewKey> kKeys[] = {{XK_Return, ViewKey::Enter},
                                                                  {XK_KP_Enter, ViewKey::Enter},
                                                                  {XK_Left, ViewKey::Left},
                                                                  {XK_Right, ViewKey::Right},
                                                                  {XK_Up, ViewKey::Up},
                                                                  {XK_Down, ViewKey::Down},
                                                                  {XK_Escape, ViewKey::Escape},
                                                                  {XK_F2, ViewKey::Rename},
                                                                  {XK_Delete, ViewKey::Delete},
                                                                  {XK_KP_Delete, ViewKey::Delete},
                                                                  {XK_BackSpace, ViewKey::Backspace},
                                                                  {XK_Home, ViewKey::Home},
                                                                  {XK_End, ViewKey::End}};
    static constexpr std::pair<unsigned long, ViewKey> kControlKeys[] = {
        {XK_a, ViewKey::SelectAll}, {XK_x, ViewKey::Cut}, {XK_c, ViewKey::Copy}, {XK_v, ViewKey::Paste}};
    bool handled = false;
    for (const auto& [keysym, key] : kKeys) {
      if (event.keysym == keysym) view->KeyPress(key, modifiers), handled = true;
    }
    for (const auto& [keysym, key] : kControlKeys) {
      if (event.keysym == keysym && (modifiers & kControl)) view->KeyPress(key, modifiers), handled = true;
    }
    if (!handled && !event.text.empty()) view->TextInput(event.text);
  } else {
    return;
  }
  AfterIconInput();
}

void PlayerApp::HandDragOver() {
  IconView::DragOut drag = icons_->View().TakeDragOut();
  // Only files go to other applications; a drag of the desktop's own icons stays ours.
  if (drag.paths.empty()) return;
  // Our connection lets go of the pointer so that Qt's can take it; the drag
  // runs from Qt's own loop, once this event is served.
  ReleasePointer(display_.get());
  QTimer::singleShot(0, app_.get(),
                     [paths = std::move(drag.paths), icon = std::move(drag.icon)] { DragFilesOut(paths, icon); });
}

void PlayerApp::AcceptDrops() {
  if (icons_ && window_) drops_ = std::make_unique<XdndTarget>(display_.get(), window_->Id());
}

void PlayerApp::OnDrop(const PlayerEvent& event) {
  if (!drops_) return;
  if (!icons_ || !icons_->IconsVisible() || DXUTIsRenderingPaused()) {
    drops_->Finish(DropAction::Refuse);
    return;
  }
  IconView& view = icons_->View();
  const DroppedFiles files = ReadDroppedFiles(event.text, LocalHostName());
  if (!files.error.empty()) {
    drops_->Finish(DropAction::Refuse);
    ReportIconError(files.error);
    return;
  }
  const DropAction action = ChooseDropAction(event.asksMove, event.state, OnFileSystemOf(files.paths, view.Folder()),
                                             AllInFolder(files.paths, view.Folder()));
  // The source is told of a move only when everything moved: a source that
  // removes its own copy after a move then never removes a file we lack.
  const bool whole = view.BringIn(files.paths, action == DropAction::Move, event.x, event.y);
  drops_->Finish(whole ? action : DropAction::Refuse);
  if (icons_->Repaint()) DrawFrame();
  AnswerIconView();
}

void PlayerApp::ServeDrops() {
  if (!drops_) return;
  drops_->Expire(std::chrono::steady_clock::now());
  if (const std::string error = drops_->TakeError(); !error.empty()) ReportIconError(error);
}

DesktopGeometry PlayerApp::IconGeometry() {
  DesktopGeometry geometry;
  // An ordinary window is not the desktop: no panels to keep clear of.
  if (window_->Placement() != PlayerPlacement::Ordinary) {
    if (const auto area = ReadWorkArea(display_.get())) {
      geometry.workArea = QRect(area->x, area->y, area->width, area->height);
    }
    for (const MonitorRect& m : monitorRects_) geometry.monitors.emplace_back(m.x, m.y, m.width, m.height);
  }
  return geometry;
}

double PlayerApp::IconDisplayScale() {
  return DisplayScale(ReadXftDpi(display_.get()));
}

void PlayerApp::ApplyMonitorLayout() {
  if (!window_ || !monitors_) return;
  const std::vector<MonitorRect> rects = InWindow(display_.get(), window_->Id(), monitors_->Read());
  std::vector<RECT> screens;
  for (const MonitorRect& m : rects) screens.push_back(RECT{m.x, m.y, m.x + m.width, m.y + m.height});
  ScreenLayout layout = LayoutScreens(screens, window_->Width(), window_->Height(), settings_.Get(kSpanMonitors) != 0,
                                      player_.CurrentPicturePosition());
  ApplyScreenLayout(std::move(layout), MonitorIds(), screens);
  if (rects != monitorRects_) {
    monitorRects_ = rects;
    ApplyIconLayout();
    if (pauseWatch_) pauseWatch_->SetMonitors(ScreenRects(monitors_->Read()));
  }
}

std::vector<MonitorId> PlayerApp::MonitorIds() const {
  std::vector<MonitorId> ids;
  if (!monitors_) return ids;
  for (std::string& name : monitors_->Names()) ids.push_back(MonitorId{std::move(name), {}});
  return ids;
}

void PlayerApp::LeaveDesktop() {
  if (window_) desktop_->SetRegionalIcons(window_->Id(), false);
}

void PlayerApp::Shutdown() {
  if (!display_) return;
  xNotifier_.reset();
  StopPlaying();
  player_.Release();  // sound stopped, scene and device gone
  drops_.reset();
  window_.reset();
  desktop_.reset();
  app_.reset();
  display_.reset();
}

int RunPlayer(const PlayerOptions& options, const PlayerUiFactory& makeUi, std::ostream& err) {
  PlayerApp app(options, makeUi, err);
  return app.Run();
}

}  // namespace gd
