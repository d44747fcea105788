#include "host/WaylandPlayer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

#include "document/DocumentError.h"
#include "host/CommandSocket.h"
#include "host/PauseWatch.h"
#include "host/SceneClasses.h"
#include "platform/wayland/WaylandEglContext.h"

namespace gd {
namespace {

// A frame the compositor has not taken for this long is not seen by anybody.
constexpr auto kUnseenAfter = std::chrono::seconds(2);

}  // namespace

WaylandPlayerApp::WaylandPlayerApp(PlayerOptions options, WaylandLayer layer, PlayerUiFactory makeUi, std::ostream& err)
    : PlayerCore(std::move(options), std::move(makeUi), err), layer_(layer) {}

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
  MakeApplication("wayland");
  // Listening before the first frame: a command sent as soon as the scene
  // shows waits for the player to take it once it runs.
  ListenForCommands();

  try {
    if (!StartPlayer()) return 1;
  } catch (const std::exception& e) {
    ShowStartFailure(e.what());
    return 1;
  }

  desktop_->OnOutputsChanged([this] {
    ApplyMonitorLayout();
    if (icons_) {
      const auto [width, height] = desktop_->WindowSize();
      icons_->Resize(std::max(width, 1), std::max(height, 1));
      ApplyIconLayout();
    }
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
  desktop_->OnPointer([this](const DesktopPointerEvent& event) {
    static constexpr PointerAction::Kind kKinds[] = {PointerAction::Move, PointerAction::Press, PointerAction::Release};
    OnPointer({kKinds[event.kind], event.x, event.y, event.button, 0, event.time});
  });
  waylandNotifier_ = std::make_unique<QSocketNotifier>(desktop_->Fd(), QSocketNotifier::Read);
  QObject::connect(waylandNotifier_.get(), &QSocketNotifier::activated, [this] { ServeWayland(); });
  // Events that EGL read from the connection while swapping wait in the
  // queue: they are handled, and our requests sent, before Qt sleeps.
  QObject::connect(app_->eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock, [this] { ServeWayland(); });
  StartClocks();
  // Windows covering the outputs are told by the compositor (foreign toplevels), where it does.
  pauseWatch_ = std::make_unique<PauseWatch>([this] { ApplyPauseRules(); }, false);
  desktop_->OnCoversChanged([this] { FollowCovers(); });
  FollowCovers();
  ApplyPauseRules();
  RunEventLoop();
  Shutdown();
  return 0;
}

bool WaylandPlayerApp::StartPlayer() {
  settings_.ChooseLanguage();
  player_.SetIconMode(true);  // the desktop icons can be drawn over the scene
  const auto [width, height] = desktop_->WindowSize();
  DeviceTarget target{
      nullptr, 1, static_cast<UINT>(std::max(width, 1)), static_cast<UINT>(std::max(height, 1)),
      [this](std::string* why) -> std::unique_ptr<GlContext> { return WaylandEglContext::Create(*desktop_, why); }};
  if (!StartScene(target, "the Wayland outputs")) return false;
  StartIcons(width, height, false);
  if (!StartUi()) return false;
  if (ui_) ApplyOwnIcons();  // their labels in the interface language
  return true;
}

void WaylandPlayerApp::ServeWayland() {
  if (!desktop_ || closing_) return;
  if (!desktop_->Dispatch()) {
    err_ << "glimmerdeck: the Wayland compositor closed the connection; the player ends.\n";
    Close();
  }
}

bool WaylandPlayerApp::MayDraw() {
  // Without a surface to draw on the player sleeps until an output comes.
  if (desktop_->Places().empty()) {
    frameTimer_->stop();
    return false;
  }
  // Frames go only where the compositor took the last one; when none has
  // for a while, nobody sees the outputs and nothing is drawn until it does.
  if (desktop_->ReadyOutputs().empty()) {
    waitingForCompositor_ = true;
    if (desktop_->LongestWait() >= kUnseenAfter) {
      unseen_ = true;
      frameTimer_->stop();
    }
    return false;
  }
  return true;
}

void WaylandPlayerApp::FollowCovers() {
  if (!pauseWatch_) return;
  std::vector<MonitorCover> covers;
  for (const OutputCover& cover : desktop_->Covers()) covers.push_back(MonitorCover{cover.fullscreen, cover.maximized});
  pauseWatch_->SetCovers(std::move(covers));
}

void WaylandPlayerApp::ApplyMonitorLayout() {
  if (!desktop_ || !DXUTGetD3D9Device()) return;
  const bool span = settings_.Get(kSpanMonitors) != 0;
  desktop_->SetSpan(span);
  // Each drawable output is a monitor, the first one the primary (its scene has the sound).
  std::vector<RECT> screens;
  std::vector<MonitorId> ids;
  for (const OutputPlace& p : desktop_->Places()) {
    screens.push_back(RECT{p.x, p.y, p.x + p.width, p.y + p.height});
    const OutputSurface* output = desktop_->FindOutput(static_cast<uint32_t>(p.id));
    ids.push_back(output ? MonitorId{output->Name(), output->Description()} : MonitorId{});
  }
  const auto [width, height] = desktop_->WindowSize();
  ScreenLayout layout = LayoutScreens(screens, width, height, span, player_.CurrentPicturePosition());
  if (screens.empty()) {
    // Nothing is drawn without an output (the surfaces hidden, or every
    // output gone): the scenes stay loaded for the outputs' return.
    if (layout != player_.CurrentScreenLayout()) player_.SetScreenLayout(std::move(layout));
    return;
  }
  ApplyScreenLayout(std::move(layout), std::move(ids), std::move(screens));
}

void WaylandPlayerApp::Shutdown() {
  if (!desktop_) return;
  waylandNotifier_.reset();
  StopPlaying();
  player_.Release();  // sound stopped, scene and device gone, before the surfaces
  app_.reset();
  desktop_.reset();
}

DesktopGeometry WaylandPlayerApp::IconGeometry() {
  DesktopGeometry geometry;
  for (const OutputPlace& p : desktop_->Places()) geometry.monitors.emplace_back(p.x, p.y, p.width, p.height);
  return geometry;
}

double WaylandPlayerApp::IconDisplayScale() {
  // The first output's pixels per logical pixel.
  for (const OutputPlace& place : desktop_->Places()) {
    const OutputSurface* output = desktop_->FindOutput(static_cast<uint32_t>(place.id));
    if (output && output->LogicalWidth() > 0) return static_cast<double>(place.width) / output->LogicalWidth();
  }
  return 1.0;
}

void WaylandPlayerApp::IconsShown(bool shown) {
  desktop_->SetTakesPointer(shown);
  player_.Invalidate();
  WakeWithinPace();
}

int RunWaylandPlayer(const PlayerOptions& options, WaylandLayer layer, const PlayerUiFactory& makeUi,
                     std::ostream& err) {
  WaylandPlayerApp app(options, layer, makeUi, err);
  return app.Run();
}

}  // namespace gd
