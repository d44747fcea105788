#include "host/WaylandPlayer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "document/DocumentError.h"
#include "host/CommandServer.h"
#include "host/CommandSocket.h"
#include "host/DocumentSource.h"
#include "host/PauseWatch.h"
#include "host/SceneChoice.h"
#include "host/SceneClasses.h"
#include "host/SceneRotation.h"
#include "platform/files/UserDirectories.h"
#include "platform/wayland/WaylandEglContext.h"
#include "runtime/RenderingScale.h"

namespace gd {
namespace {

// A frame the compositor has not taken for this long is not seen by anybody.
constexpr auto kUnseenAfter = std::chrono::seconds(2);

}  // namespace

WaylandPlayerApp::WaylandPlayerApp(PlayerOptions options, WaylandLayer layer, PlayerUiFactory makeUi, std::ostream& err)
    : options_(std::move(options)),
      layer_(layer),
      makeUi_(std::move(makeUi)),
      err_(err),
      argv_{const_cast<char*>("glimmerdeck"), nullptr, nullptr, nullptr},
      settings_(UserConfigHome()) {}

WaylandPlayerApp::~WaylandPlayerApp() {
  Shutdown();
}

int WaylandPlayerApp::Run() {
  RegisterSceneClasses();
  // A second start ends the first, which lets go of the outputs before ours come.
  CloseRunningPlayer(CommandSocketPath());
  std::string error;
  desktop_ = WaylandDesktop::Connect(nullptr, layer_, &error);
  if (!desktop_) {
    err_ << "glimmerdeck: " << error << ".\n";
    return 1;
  }
  // The tray and the dialog on Qt's Wayland platform, unless the user chose another.
  if (!std::getenv("QT_QPA_PLATFORM")) {
    argv_[argc_++] = const_cast<char*>("-platform");
    argv_[argc_++] = const_cast<char*>("wayland");
  }
  app_ = std::make_unique<QApplication>(argc_, argv_);
  app_->setQuitOnLastWindowClosed(false);  // hiding the settings dialog never ends the player
  // Listening before the first frame: a command sent as soon as the scene
  // shows waits for the player to take it once it runs.
  commands_ = std::make_unique<CommandServer>([this](RemoteCommand command) { OnCommand(command); }, err_);

  try {
    if (!StartPlayer()) return 1;
  } catch (const std::exception& e) {
    err_ << kWrongFormatMessage << '\n' << e.what() << '\n' << std::flush;
    return 1;
  }

  desktop_->OnOutputsChanged([this] {
    ApplyMonitorLayout();
    FollowCovers();
    // A new output, or one of a new size, gets a frame at once, however still the scene.
    player_.Invalidate();
    unseen_ = false;
    WakeWithinPace();
  });
  desktop_->OnFrameDone([this](bool missed) {
    // An output that missed frames while it waited gets the scene as it is now, however still.
    if (missed) player_.Invalidate();
    // A tick that found the compositor busy comes again now, as it is due.
    if (std::exchange(waitingForCompositor_, false) && frameTimer_ && !closing_ && !Held()) {
      unseen_ = false;
      frameTimer_->start(0);
      return;
    }
    if (!std::exchange(unseen_, false) && !missed) return;
    WakeWithinPace();
  });
  waylandNotifier_ = std::make_unique<QSocketNotifier>(desktop_->Fd(), QSocketNotifier::Read);
  QObject::connect(waylandNotifier_.get(), &QSocketNotifier::activated, [this] { ServeWayland(); });
  // Events that EGL read from the connection while swapping wait in the
  // queue: they are handled, and our requests sent, before Qt sleeps.
  QObject::connect(app_->eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock, [this] { ServeWayland(); });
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
  // Windows covering the outputs are told by the compositor (foreign toplevels), where it does.
  pauseWatch_ = std::make_unique<PauseWatch>([this] { ApplyPauseRules(); }, false);
  desktop_->OnCoversChanged([this] { FollowCovers(); });
  FollowCovers();
  ApplyPauseRules();
  if (!closing_) app_->exec();
  Shutdown();
  return 0;
}

bool WaylandPlayerApp::StartPlayer() {
  settings_.ChooseLanguage();
  std::string error;
  // The desktop icons are not drawn here: compositors such as sway show none,
  // and desktops that have them draw their own.
  player_.SetIconMode(false);
  const auto [width, height] = desktop_->WindowSize();
  DeviceTarget target{
      nullptr, 1, static_cast<UINT>(std::max(width, 1)), static_cast<UINT>(std::max(height, 1)),
      [this](std::string* why) -> std::unique_ptr<GlContext> { return WaylandEglContext::Create(*desktop_, why); }};
  if (!player_.CreateDevice(target, &error)) {
    err_ << "glimmerdeck: no graphics device on the Wayland outputs: " << error << '\n';
    return false;
  }
  ApplyRenderingScale(settings_.Get(kRenderingScale));
  player_.SetDocument(LoadScene());
  player_.BuildScene();
  ApplyPicturePosition(static_cast<PicturePosition>(std::clamp(settings_.Get(kPicPos), 0, 2)));
  SetIconFilter(settings_.Get(kIconSmoothing) != 0 ? 2 : 1);
  StartSound();
  if (makeUi_) {
    ui_ = makeUi_(*this);
    if (ui_ && settings_.Get(kShowDialog) != 0 && !ui_->CreateSettingsDialog(false)) return false;
    if (ui_ && !ui_->AddTrayIcon()) return false;
  }
  return true;
}

SceneDocument WaylandPlayerApp::LoadScene() {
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

void WaylandPlayerApp::ReloadScene() {
  if (closing_ || options_.document) return;
  settings_.Forget(kScene);
  try {
    FadeOver(LoadScene());
  } catch (const DocumentFormatError& e) {
    err_ << "glimmerdeck: " << e.what() << "; the scene shown stays.\n" << std::flush;
  }
}

void WaylandPlayerApp::FadeOver(SceneDocument next) {
  nextScene_ = std::move(next);
  player_.FadeOutScene();
  if (ui_) ui_->SceneChanged();
  ApplySceneRotation();
  WakeWithinPace();
}

void WaylandPlayerApp::ApplySceneRotation() {
  // A player of one file shows that file.
  if (rotation_) rotation_->Restart(options_.document ? 0 : settings_.Get(kRotationMinutes), Held());
}

void WaylandPlayerApp::RotateScene() {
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

void WaylandPlayerApp::SwitchScene() {
  soundNotifier_.reset();
  player_.ReplaceDocument(std::move(*nextScene_));
  nextScene_.reset();
  StartSound();
}

void WaylandPlayerApp::StartSound() {
  DS_SlideShow_Light* slideshow = player_.Slideshow();
  if (!slideshow) return;
  slideshow->SetSoundVolume(settings_.Get(kSoundVolume), settings_.Get(kMute) != 0);
  const int fd = slideshow->SoundEventFd();
  if (fd < 0) return;
  soundNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(soundNotifier_.get(), &QSocketNotifier::activated, [this] {
    if (DS_SlideShow_Light* slideshow = player_.Slideshow()) slideshow->HandleSoundEvents();
  });
}

void WaylandPlayerApp::ServeWayland() {
  if (!desktop_ || closing_) return;
  if (!desktop_->Dispatch()) {
    err_ << "glimmerdeck: the Wayland compositor closed the connection; the player ends.\n";
    Close();
  }
}

void WaylandPlayerApp::Tick() {
  if (closing_) return;
  ServeWayland();
  if (closing_ || Held()) return;
  const int pace = Settings::TimerPeriod(settings_.Get(kSleepTime));
  frameTimer_->start(pace);
  if (stats_) stats_->Wakeup();
  // Without a surface to draw on the player sleeps until an output comes.
  if (desktop_->Places().empty()) {
    frameTimer_->stop();
    return;
  }
  // Frames go only where the compositor took the last one; when none has
  // for a while, nobody sees the outputs and nothing is drawn until it does.
  if (desktop_->ReadyOutputs().empty()) {
    waitingForCompositor_ = true;
    if (desktop_->LongestWait() >= kUnseenAfter) {
      unseen_ = true;
      frameTimer_->stop();
    }
    return;
  }
  if (nextScene_ && player_.SceneFadedOut()) SwitchScene();
  DrawFrame();
  ServeWayland();
  ArmFrameTimer(pace);
}

bool WaylandPlayerApp::DrawFrame() {
  const auto start = std::chrono::steady_clock::now();
  if (!DXUTRender3DEnvironment()) return false;
  if (stats_) stats_->FrameDrawn();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (scale_.FrameDrawn(seconds, Settings::TimerPeriod(settings_.Get(kSleepTime)) / 1000.0) && stats_) {
    stats_->SetNote(scale_.Note());
  }
  return true;
}

void WaylandPlayerApp::WakeWithinPace() {
  if (!frameTimer_ || closing_ || Held()) return;
  const int pace = Settings::TimerPeriod(settings_.Get(kSleepTime));
  if (!frameTimer_->isActive() || frameTimer_->remainingTime() > pace) frameTimer_->start(pace);
}

void WaylandPlayerApp::ArmFrameTimer(int pace) {
  if (closing_ || Held()) {
    frameTimer_->stop();
    return;
  }
  // A still picture is not drawn again until the slideshow changes it.
  const double wait = player_.SecondsUntilChange(static_cast<float>(DXUTGetTime())) * 1000.0;
  if (wait <= pace) return;
  frameTimer_->start(static_cast<int>(std::min(wait, 1000.0)));
}

void WaylandPlayerApp::OnCommand(RemoteCommand command) {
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

void WaylandPlayerApp::Pause() {
  ++remotePauses_;
  DXUTPause(true, true);
  if (ui_) ui_->RemoveTrayIcon();
  desktop_->SetShown(false);
  FollowHold();
}

void WaylandPlayerApp::Resume() {
  if (remotePauses_ == 0) return;
  --remotePauses_;
  DXUTPause(false, false);
  if (remotePauses_ > 0) return;
  if (ui_) ui_->AddTrayIcon();
  desktop_->SetShown(true);
  FollowHold();
}

void WaylandPlayerApp::FollowCovers() {
  if (!pauseWatch_) return;
  std::vector<MonitorCover> covers;
  for (const OutputCover& cover : desktop_->Covers()) covers.push_back(MonitorCover{cover.fullscreen, cover.maximized});
  pauseWatch_->SetCovers(std::move(covers));
}

void WaylandPlayerApp::ApplyPauseRules() {
  if (!pauseWatch_ || closing_) return;
  const PauseReason reason = ReasonToPause(pauseWatch_->Facts(), PauseRuleSettings::From(settings_));
  const bool wasPaused = ruleReason_ != PauseReason::None;
  const bool paused = reason != PauseReason::None;
  ruleReason_ = reason;
  if (paused == wasPaused) return;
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

void WaylandPlayerApp::FollowHold() {
  if (rotation_) rotation_->Hold(Held());  // time paused does not count
  if (DS_SlideShow_Light* slideshow = player_.Slideshow()) slideshow->PauseSound(Held());
  if (Held()) {
    if (frameTimer_) frameTimer_->stop();
    return;
  }
  player_.Invalidate();
  WakeWithinPace();
}

void WaylandPlayerApp::ApplyPicturePosition(PicturePosition mode) {
  player_.ApplyPicturePosition(mode);
  ApplyMonitorLayout();
}

void WaylandPlayerApp::ApplyMonitorLayout() {
  if (!desktop_ || !DXUTGetD3D9Device()) return;
  const bool span = settings_.Get(kSpanMonitors) != 0;
  desktop_->SetSpan(span);
  std::vector<RECT> screens;
  for (const OutputPlace& p : desktop_->Places()) screens.push_back(RECT{p.x, p.y, p.x + p.width, p.y + p.height});
  const auto [width, height] = desktop_->WindowSize();
  ScreenLayout layout = LayoutScreens(screens, width, height, span, player_.CurrentPicturePosition());
  if (layout != player_.CurrentScreenLayout()) player_.SetScreenLayout(std::move(layout));
}

void WaylandPlayerApp::ApplyRenderingScale(int32_t setting) {
  IDirect3DDevice9* device = DXUTGetD3D9Device();
  if (!device) return;
  scale_.Apply(setting, IsSoftwareRenderer(device->RendererName()),
               Settings::TimerPeriod(settings_.Get(kSleepTime)) / 1000.0);
  if (stats_) stats_->SetNote(scale_.Note());
  player_.Invalidate();
  WakeWithinPace();
}

void WaylandPlayerApp::Close() {
  if (closing_) return;
  closing_ = true;
  if (frameTimer_) frameTimer_->stop();
  if (ui_) ui_->RemoveTrayIcon();
  if (app_) app_->quit();
}

void WaylandPlayerApp::Shutdown() {
  if (!desktop_) return;
  if (stats_) stats_->ReportTotal();
  stats_.reset();
  statsTimer_.reset();
  pauseWatch_.reset();
  commands_.reset();
  rotation_.reset();
  frameTimer_.reset();
  waylandNotifier_.reset();
  soundNotifier_.reset();
  signalNotifier_.reset();
  if (ui_) ui_->RemoveTrayIcon();
  ui_.reset();
  player_.Release();  // sound stopped, scene and device gone, before the surfaces
  app_.reset();
  desktop_.reset();
}

int RunWaylandPlayer(const PlayerOptions& options, WaylandLayer layer, const PlayerUiFactory& makeUi,
                     std::ostream& err) {
  WaylandPlayerApp app(options, layer, makeUi, err);
  return app.Run();
}

}  // namespace gd
