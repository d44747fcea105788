#include "host/PlayerApp.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <X11/keysym.h>

#include "desktop/PlayerEvents.h"
#include "desktop/PlayerMessages.h"
#include "desktop/PointerPlace.h"
#include "desktop/WorkArea.h"
#include "desktop/icons/DesktopFolder.h"
#include "desktop/icons/DroppedFiles.h"
#include "desktop/icons/FileDrag.h"
#include "desktop/icons/IconPlaces.h"
#include "document/DocumentError.h"
#include "document/Utf.h"
#include "host/CommandServer.h"
#include "host/CommandSocket.h"
#include "host/DesktopFollow.h"
#include "host/DocumentSource.h"
#include "host/PauseWatch.h"
#include "host/PlayerRemote.h"
#include "host/SceneChoice.h"
#include "host/SceneClasses.h"
#include "host/SceneRotation.h"
#include "platform/files/UserDirectories.h"
#include "platform/renderer/GlContext.h"
#include "platform/x11/XErrorTrap.h"
#include "runtime/RenderingScale.h"

namespace gd {
namespace {

// The monitors as the pause rules judge them, in root coordinates.
std::vector<ScreenRect> ScreenRects(const std::vector<MonitorRect>& monitors) {
  return {monitors.begin(), monitors.end()};
}

// The title of the message shown when the player cannot start.
constexpr const char* kStartFailureTitle = "Glimmerdeck Manager";

std::filesystem::path OwnExecutable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path{} : path;
}

}  // namespace

PlayerApp::PlayerApp(PlayerOptions options, PlayerUiFactory makeUi, std::ostream& err)
    : options_(std::move(options)),
      makeUi_(std::move(makeUi)),
      err_(err),
      argv_{const_cast<char*>("glimmerdeck"), nullptr, nullptr, nullptr},
      settings_(UserConfigHome()) {}

PlayerApp::~PlayerApp() { Shutdown(); }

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
  if (!std::getenv("QT_QPA_PLATFORM")) {
    argv_[argc_++] = const_cast<char*>("-platform");
    argv_[argc_++] = const_cast<char*>("xcb");
  }
  app_ = std::make_unique<QApplication>(argc_, argv_);
  app_->setQuitOnLastWindowClosed(false);  // hiding the settings dialog never ends the player
  InstallQuietXErrorHandler();

  // A preview in an ordinary window leaves the desktop player alone.
  if (!options_.ordinaryWindow) CloseRunningPlayers();
  // Listening before the window appears: a command sent as soon as it shows
  // waits for the player to take it once it runs.
  if (!options_.ordinaryWindow) {
    commands_ = std::make_unique<CommandServer>([this](RemoteCommand command) { OnCommand(command); }, err_);
  }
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
  if (signals_.Fd() >= 0) {
    signalNotifier_ = std::make_unique<QSocketNotifier>(signals_.Fd(), QSocketNotifier::Read);
    QObject::connect(signalNotifier_.get(), &QSocketNotifier::activated, [this] {
      signals_.Drain();
      Close();
    });
  }
  frameTimer_ = std::make_unique<QTimer>();
  frameTimer_->setSingleShot(true);
  frameTimer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(frameTimer_.get(), &QTimer::timeout, [this] { Tick(); });
  frameTimer_->start(Settings::TimerPeriod(settings_.Get(kSleepTime)));
  rotation_ = std::make_unique<RotationClock>([this] { RotateScene(); });
  ApplySceneRotation();
  if (options_.stats) {
    stats_ = std::make_unique<FrameStats>(err_);
    stats_->SetNote(scale_.Note());
    statsTimer_ = std::make_unique<QTimer>();
    QObject::connect(statsTimer_.get(), &QTimer::timeout, [this] { stats_->ReportIfDue(); });
    statsTimer_->start(std::chrono::milliseconds(5000));
  }
  // The rules may pause the player from its first moment on.
  pauseWatch_ = std::make_unique<PauseWatch>([this] { ApplyPauseRules(); });
  if (monitors_) pauseWatch_->SetMonitors(ScreenRects(monitors_->Read()));
  ApplyPauseRules();
  ServeX();  // events that arrived during start-up

  if (!closing_) app_->exec();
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

  // The device on the player window, at the window's size.
  std::string error;
  player_.SetIconMode(true);  // the desktop icons are drawn over the scene
  const DeviceTarget target{display_.get(), window_->Id(), static_cast<UINT>(window_->Width()),
                            static_cast<UINT>(window_->Height())};
  if (!player_.CreateDevice(target, &error)) {
    err_ << "glimmerdeck: no graphics device on the player window: " << error << '\n';
    return false;
  }
  ApplyRenderingScale(settings_.Get(kRenderingScale));

  // The scene, with the user's picture position, icon smoothing and sound.
  player_.SetDocument(LoadScene());
  player_.BuildScene();
  ApplyPicturePosition(static_cast<PicturePosition>(std::clamp(settings_.Get(kPicPos), 0, 2)));
  SetIconFilter(settings_.Get(kIconSmoothing) != 0 ? 2 : 1);
  // Our view of the user's desktop folder, painted into the icon image.
  icons_ = std::make_unique<DS_Desktop>(UserDesktopFolder(), IconPlaces::UserFile());
  if (!icons_->Attach(&player_, window_->Width(), window_->Height())) icons_.reset();
  ApplyIconLayout();
  ApplyOwnIcons();
  AcceptDrops();
  StartSound();
  // Shown once the scene is there: a start that fails leaves the desktop as it was.
  window_->Show();
  if (!desktop_->SetRegionalIcons(window_->Id(), true)) return false;

  if (makeUi_) {
    ui_ = makeUi_(*this);
    // The dialog is made when it is first shown: one nobody opens would hold
    // its widgets, fonts and styles for the whole run.
    if (ui_ && settings_.Get(kShowDialog) != 0 && !ui_->CreateSettingsDialog(false)) return false;
    // Added even when the session has no tray yet: a tray that starts later
    // (or a panel that restarts) takes the icon in then. Without a tray,
    // `glimmerdeck --settings` reaches the player.
    if (ui_ && !ui_->AddTrayIcon()) return false;
    ApplyOwnIcons();  // their labels in the interface language
  }
  return true;
}

SceneDocument PlayerApp::LoadScene() {
  if (options_.document) {
    SceneDocument document = LoadPlayerDocument(options_.document);
    sceneName_ = gd::SceneName(document, *options_.document);
    return document;
  }
  PlayedScene scene = LoadChosenScene(settings_.Get(kScene));
  if (!scene.problem.empty()) {
    err_ << "glimmerdeck: " << scene.problem << "; playing the carried scene.\n" << std::flush;
  }
  sceneName_ = std::move(scene.name);
  return std::move(scene.document);
}

void PlayerApp::ReloadScene() {
  // A preview of a file keeps showing its file.
  if (closing_ || options_.document) return;
  settings_.Forget(kScene);
  try {
    FadeOver(LoadScene());
  } catch (const DocumentFormatError& e) {
    err_ << "glimmerdeck: " << e.what() << "; the scene shown stays.\n" << std::flush;
  }
}

void PlayerApp::FadeOver(SceneDocument next) {
  nextScene_ = std::move(next);
  player_.FadeOutScene();
  if (ui_) ui_->SceneChanged();
  ApplySceneRotation();
  WakeWithinPace();
}

void PlayerApp::ApplySceneRotation() {
  // A player of one file shows that file; a window of its own is no desktop.
  const bool rotates = !options_.ordinaryWindow && !options_.document;
  if (rotation_) rotation_->Restart(rotates ? settings_.Get(kRotationMinutes) : 0, Held());
}

void PlayerApp::RotateScene() {
  if (closing_) return;
  // The period counts anew, from this change or, when none can be made
  // (or one is under way: the scene shown still fading out), from now.
  ApplySceneRotation();
  if (nextScene_) return;
  if (std::optional<RotatedScene> next = TakeNextScene(settings_, UserScenesDirectory(), random_, err_)) {
    sceneName_ = gd::SceneName(next->document, next->file);
    FadeOver(std::move(next->document));
  }
}

void PlayerApp::SwitchScene() {
  soundNotifier_.reset();
  player_.ReplaceDocument(std::move(*nextScene_));
  nextScene_.reset();
  StartSound();
}

void PlayerApp::SceneChosen() {
  // A preview tells the desktop player, as `glimmerdeck set` does.
  if (options_.ordinaryWindow) {
    DeliverToRunningPlayer(RemoteCommand::ReloadScene);
  } else {
    ReloadScene();
  }
}

std::string PlayerApp::UseAsWallpaper() {
  if (!OffersUseAsWallpaper()) return {};
  std::string error;
  if (!ChooseScene(*options_.document, settings_, UserScenesDirectory(), &error)) return error;
  SceneChosen();
  return {};
}

void PlayerApp::StartSound() {
  DS_SlideShow_Light* slideshow = player_.Slideshow();
  if (!slideshow) return;
  slideshow->SetSoundVolume(settings_.Get(kSoundVolume), settings_.Get(kMute) != 0);
  // The sound graph's news (a track ended, a track failed) is read here, on
  // the thread that plays, whenever its descriptor says there is some.
  const int fd = slideshow->SoundEventFd();
  if (fd < 0) return;
  soundNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(soundNotifier_.get(), &QSocketNotifier::activated, [this] {
    if (DS_SlideShow_Light* slideshow = player_.Slideshow()) slideshow->HandleSoundEvents();
  });
}

void PlayerApp::ShowStartFailure(const std::string& reason) {
  err_ << kWrongFormatMessage << '\n' << reason << '\n' << std::flush;
  QMessageBox box(QMessageBox::Critical, kStartFailureTitle, kWrongFormatMessage, QMessageBox::Ok);
  // A session that ends, or a kill, does not wait for someone to click OK.
  std::unique_ptr<QSocketNotifier> signalNotifier;
  if (signals_.Fd() >= 0) {
    signalNotifier = std::make_unique<QSocketNotifier>(signals_.Fd(), QSocketNotifier::Read);
    QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, &box, [this, &box] {
      signals_.Drain();
      box.reject();
    });
  }
  box.exec();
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
        if (ui_) ui_->CreateSettingsDialog(true);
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

void PlayerApp::Tick() {
  if (closing_) return;
  // Events first: a window the server has just destroyed (its desktop's file
  // manager quit) is replaced before a frame is drawn into it.
  ServeX();
  // A paused player sleeps until it is resumed.
  if (closing_ || Held()) return;
  // Re-armed first, with the pacing read now: a changed setting counts from this tick on.
  const int pace = Settings::TimerPeriod(settings_.Get(kSleepTime));
  frameTimer_->start(pace);
  if (stats_) stats_->Wakeup();
  if (nextScene_ && player_.SceneFadedOut()) SwitchScene();
  DrawFrame();
  // Items added or removed show on the next frame; nothing is read while paused.
  if (icons_ && !Held()) {
    // Panels come and go: the work area is read again every few seconds.
    if (std::chrono::steady_clock::now() - workAreaRead_ > std::chrono::seconds(2)) ApplyIconLayout();
    icons_->Sync();
    AnswerIconView();
  }
  window_->KeepInPlace();
  ServeX();  // Xlib may have queued events while we drew
  ArmFrameTimer(pace);
}

bool PlayerApp::DrawFrame() {
  const auto start = std::chrono::steady_clock::now();
  const bool drawn = DXUTRender3DEnvironment();
  if (!drawn) return false;
  if (stats_) CountFrame();
  // Only frames drawn tell what drawing costs at the scale in force.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (scale_.FrameDrawn(seconds, Settings::TimerPeriod(settings_.Get(kSleepTime)) / 1000.0) && stats_) {
    stats_->SetNote(scale_.Note());
  }
  return true;
}

void PlayerApp::CountFrame() {
  stats_->FrameDrawn();
  DS_SlideShow_Light* slideshow = player_.Slideshow();
  DS_SlideContainer* slide = slideshow ? slideshow->Current().get() : nullptr;
  if (!slide || slide == statsSlide_) return;
  statsSlide_ = slide;
  stats_->SlideShown(ToUtf8(slide->Name().Value()));
}

void PlayerApp::WakeWithinPace() {
  if (!frameTimer_ || closing_ || Held()) return;
  const int pace = Settings::TimerPeriod(settings_.Get(kSleepTime));
  if (!frameTimer_->isActive() || frameTimer_->remainingTime() > pace) frameTimer_->start(pace);
}

void PlayerApp::ArmFrameTimer(int pace) {
  // Paused by a message read during this tick: no further tick.
  if (Held()) {
    frameTimer_->stop();
    return;
  }
  // A still picture is not drawn again: the next look is when the slideshow
  // will change it, and at least once a second for the desktop folder.
  const double wait = player_.SecondsUntilChange(DXUTGetTime()) * 1000.0;
  if (wait <= pace) return;
  frameTimer_->start(static_cast<int>(std::min(wait, 1000.0)));
}

void PlayerApp::OnCommand(RemoteCommand command) {
  switch (command) {
    case RemoteCommand::Pause:
      Pause();
      break;
    case RemoteCommand::Resume:
      Resume();
      break;
    case RemoteCommand::Quit:
      Close();
      break;
    case RemoteCommand::ShowSettings:
      if (ui_) ui_->CreateSettingsDialog(true);
      break;
    case RemoteCommand::ReloadScene:
      ReloadScene();
      break;
  }
}

void PlayerApp::Pause() {
  ++remotePauses_;
  desktop_->SetRegionalIcons(window_->Id(), false);
  DXUTPause(true, true);
  if (ui_) ui_->RemoveTrayIcon();
  window_->Hide();
  FollowHold();
}

void PlayerApp::Resume() {
  // A resume without a pause of its own does nothing (rules do not count).
  if (remotePauses_ == 0) return;
  --remotePauses_;
  DXUTPause(false, false);
  // Pauses nest: the player comes back only when every pause has its resume.
  if (remotePauses_ > 0) return;
  desktop_->SetRegionalIcons(window_->Id(), true);
  if (ui_) ui_->AddTrayIcon();
  window_->Show();
  FollowHold();
}

void PlayerApp::ApplyPauseRules() {
  if (!pauseWatch_ || closing_) return;
  const PauseReason reason = ReasonToPause(pauseWatch_->Facts(), PauseRuleSettings::From(settings_));
  const bool wasPaused = ruleReason_ != PauseReason::None;
  const bool paused = reason != PauseReason::None;
  ruleReason_ = reason;
  if (paused == wasPaused) return;
  // The scene's clock stops, so the animation goes on from the same moment;
  // the window stays, and shows that moment again when it is exposed.
  DXUTPauseTime(paused);
  if (stats_) {
    if (paused) {
      err_ << "glimmerdeck: paused: " << DescribePauseReason(reason) << '\n' << std::flush;
    } else if (Held()) {
      err_ << "glimmerdeck: still paused by --pause\n" << std::flush;
    } else {
      err_ << "glimmerdeck: playing again\n" << std::flush;
    }
  }
  FollowHold();
}

void PlayerApp::FollowHold() {
  if (rotation_) rotation_->Hold(Held());  // time paused does not count
  if (DS_SlideShow_Light* slideshow = player_.Slideshow()) slideshow->PauseSound(Held());
  if (Held()) {
    if (frameTimer_) frameTimer_->stop();
    return;
  }
  player_.Invalidate();
  WakeWithinPace();
}

void PlayerApp::OnInput(const PlayerEvent& event) {
  if (DXUTIsRenderingPaused()) return;
  if (!icons_ || !icons_->IconsVisible()) {
    // A preview of a file still has its own menu where no icons are drawn.
    if (ui_ && OffersUseAsWallpaper() && event.kind == PlayerEvent::MouseUp && event.button == 3) {
      ui_->ShowPreviewMenu();
    }
    return;
  }
  IconView& view = icons_->View();
  const unsigned modifiers = event.state & (kShift | kControl);
  if (ui_) view.SetNewFolderName(ui_->NewFolderName());
  switch (event.kind) {
    case PlayerEvent::MouseDown: {
      if (event.button < 1 || event.button > 3) return;  // the wheel and extra buttons
      const auto button = static_cast<MouseButton>(event.button);
      if (clicks_.Press(event.x, event.y, static_cast<int>(event.button), event.time)) {
        view.MouseDoubleClick(event.x, event.y, button, modifiers);
      } else {
        view.MousePress(event.x, event.y, button, modifiers);
      }
      break;
    }
    case PlayerEvent::MouseUp:
      if (event.button < 1 || event.button > 3) return;
      view.MouseRelease(event.x, event.y, static_cast<MouseButton>(event.button), modifiers);
      if (event.button == 3) {
        if (icons_->Repaint()) DrawFrame();
        ShowIconMenu();
      }
      break;
    case PlayerEvent::MouseMove:
      view.MouseMove(event.x, event.y, modifiers);
      if (view.Dragging() && PointerOverOtherWindow(display_.get(), window_->Id())) HandDragOver();
      break;
    case PlayerEvent::KeyDown: {
      static constexpr std::pair<unsigned long, ViewKey> kKeys[] = {
          {XK_Return, ViewKey::Enter},   {XK_KP_Enter, ViewKey::Enter}, {XK_Left, ViewKey::Left},
          {XK_Right, ViewKey::Right},    {XK_Up, ViewKey::Up},          {XK_Down, ViewKey::Down},
          {XK_Escape, ViewKey::Escape},  {XK_F2, ViewKey::Rename},      {XK_Delete, ViewKey::Delete},
          {XK_KP_Delete, ViewKey::Delete}, {XK_BackSpace, ViewKey::Backspace}, {XK_Home, ViewKey::Home},
          {XK_End, ViewKey::End}};
      static constexpr std::pair<unsigned long, ViewKey> kControlKeys[] = {
          {XK_a, ViewKey::SelectAll}, {XK_x, ViewKey::Cut}, {XK_c, ViewKey::Copy}, {XK_v, ViewKey::Paste}};
      bool handled = false;
      for (const auto& [keysym, key] : kKeys) {
        if (event.keysym == keysym) view.KeyPress(key, modifiers), handled = true;
      }
      for (const auto& [keysym, key] : kControlKeys) {
        if (event.keysym == keysym && (modifiers & kControl)) view.KeyPress(key, modifiers), handled = true;
      }
      if (!handled && !event.text.empty()) view.TextInput(event.text);
      break;
    }
    default:
      return;
  }
  // The view draws at once after input, as a desktop does, not on the next tick.
  if (icons_->Repaint()) DrawFrame();
  AnswerIconView();
}

void PlayerApp::ShowIconMenu() {
  if (!ui_ || !icons_) return;
  ui_->ShowIconMenu(icons_->View());
  if (icons_ && icons_->Repaint()) DrawFrame();
  AnswerIconView();
}

void PlayerApp::HandDragOver() {
  IconView::DragOut drag = icons_->View().TakeDragOut();
  // Only files go to other applications; a drag of the desktop's own icons stays ours.
  if (drag.paths.empty()) return;
  // Our connection lets go of the pointer so that Qt's can take it; the drag
  // runs from Qt's own loop, once this event is served.
  ReleasePointer(display_.get());
  QTimer::singleShot(0, app_.get(), [paths = std::move(drag.paths), icon = std::move(drag.icon)] {
    DragFilesOut(paths, icon);
  });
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

void PlayerApp::ReportIconError(const std::string& error) {
  err_ << "glimmerdeck: " << error << '\n';
  if (ui_) ui_->ShowIconError(error);
}

void PlayerApp::AnswerIconView() {
  if (!icons_) return;
  IconView& view = icons_->View();
  if (const auto launcher = view.TakeTrustRequest()) {
    const IconView::Item* item = nullptr;
    for (const IconView::Item& candidate : view.Items()) {
      if (candidate.entry.path == *launcher) item = &candidate;
    }
    const std::string name = item ? item->entry.label : launcher->filename().string();
    if (ui_ && ui_->AskToTrustLauncher(name)) view.TrustAndOpen(*launcher);
  }
  if (const std::string error = view.TakeError(); !error.empty()) ReportIconError(error);
}

void PlayerApp::ApplyIconLayout() {
  if (!icons_) return;
  workAreaRead_ = std::chrono::steady_clock::now();
  DesktopGeometry geometry;
  // An ordinary window is not the desktop: no panels to keep clear of.
  if (window_->Placement() != PlayerPlacement::Ordinary) {
    if (const auto area = ReadWorkArea(display_.get())) {
      geometry.workArea = QRect(area->x, area->y, area->width, area->height);
    }
    for (const MonitorRect& m : monitorRects_) geometry.monitors.emplace_back(m.x, m.y, m.width, m.height);
  }
  icons_->View().SetGeometry(geometry);
  const IconMetrics metrics = IconMetrics::For(static_cast<IconSizeChoice>(std::clamp(settings_.Get(kIconSize), 0, 2)),
                                               DisplayScale(ReadXftDpi(display_.get())));
  const IconMetrics& now = icons_->View().Metrics();
  if (metrics.iconSize != now.iconSize || metrics.cellWidth != now.cellWidth || metrics.fontPixels != now.fontPixels) {
    icons_->View().SetMetrics(metrics);
  }
  icons_->Repaint();
}

void PlayerApp::ApplyIconSize(int32_t) { ApplyIconLayout(); }

void PlayerApp::ApplyOwnIcons() {
  if (!icons_) return;
  IconView& view = icons_->View();
  view.SetOwnIcons(
      {settings_.Get(kDesktopHome) != 0, settings_.Get(kDesktopTrash) != 0, settings_.Get(kDesktopVolumes) != 0});
  if (ui_) view.SetOwnIconLabels(ui_->DesktopIconLabels());
  if (icons_->Sync()) DrawFrame();
}

bool PlayerApp::IconsVisible() const { return icons_ ? icons_->IconsVisible() : false; }

void PlayerApp::ToggleIcons() {
  if (icons_) icons_->ToggleIcons();
}

void PlayerApp::SetIconFilter(int32_t filter) { player_.SetIconFilter(filter); }

void PlayerApp::ApplyPicturePosition(PicturePosition mode) {
  player_.ApplyPicturePosition(mode);
  ApplyMonitorLayout();  // monitors of another shape take their copies by the position
}

void PlayerApp::ApplyMonitorLayout() {
  if (!window_ || !monitors_) return;
  const std::vector<MonitorRect> rects = InWindow(display_.get(), window_->Id(), monitors_->Read());
  std::vector<RECT> screens;
  for (const MonitorRect& m : rects) screens.push_back(RECT{m.x, m.y, m.x + m.width, m.y + m.height});
  ScreenLayout layout = LayoutScreens(screens, window_->Width(), window_->Height(), settings_.Get(kSpanMonitors) != 0,
                                      player_.CurrentPicturePosition());
  if (layout != player_.CurrentScreenLayout()) player_.SetScreenLayout(std::move(layout));
  if (rects != monitorRects_) {
    monitorRects_ = rects;
    ApplyIconLayout();
    if (pauseWatch_) pauseWatch_->SetMonitors(ScreenRects(monitors_->Read()));
  }
}

void PlayerApp::ApplyRenderingScale(int32_t setting) {
  IDirect3DDevice9* device = DXUTGetD3D9Device();
  if (!device) return;
  scale_.Apply(setting, IsSoftwareRenderer(device->RendererName()),
               Settings::TimerPeriod(settings_.Get(kSleepTime)) / 1000.0);
  if (stats_) stats_->SetNote(scale_.Note());
  // The next frame comes within the pace, at the new size.
  player_.Invalidate();
  WakeWithinPace();
}

void PlayerApp::Close() {
  if (closing_) return;
  closing_ = true;
  if (frameTimer_) frameTimer_->stop();
  if (window_) desktop_->SetRegionalIcons(window_->Id(), false);
  if (ui_) ui_->RemoveTrayIcon();
  if (app_) app_->quit();
}

void PlayerApp::Shutdown() {
  if (!display_) return;
  if (stats_) stats_->ReportTotal();
  stats_.reset();
  statsTimer_.reset();
  pauseWatch_.reset();
  commands_.reset();
  frameTimer_.reset();
  rotation_.reset();
  xNotifier_.reset();
  soundNotifier_.reset();
  signalNotifier_.reset();
  if (ui_) ui_->RemoveTrayIcon();
  ui_.reset();
  icons_.reset();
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
