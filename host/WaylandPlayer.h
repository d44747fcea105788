#pragma once
// The player on a Wayland desktop: the scene on a layer surface of every
// output (see WaylandDesktop), drawn at the Sleep-time pace where the
// compositor has taken the last frame, with the user's settings, the tray
// icon and the dialog on Qt's Wayland platform, until it is closed.

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>

#include "host/FrameStats.h"
#include "host/PauseRules.h"
#include "host/PlayerApp.h"
#include "host/PlayerControls.h"
#include "host/PlayerRemote.h"
#include "host/PlayerUi.h"
#include "host/RenderingScaleChoice.h"
#include "host/RotationClock.h"
#include "host/Settings.h"
#include "host/TerminationSignals.h"
#include "platform/wayland/WaylandDesktop.h"
#include "runtime/WallpaperPlayer.h"

class QApplication;
class QSocketNotifier;
class QTimer;

namespace gd {

class CommandServer;
class PauseWatch;

class WaylandPlayerApp final : public PlayerControls {
 public:
  WaylandPlayerApp(PlayerOptions options, WaylandLayer layer, PlayerUiFactory makeUi, std::ostream& err);
  ~WaylandPlayerApp() override;
  WaylandPlayerApp(const WaylandPlayerApp&) = delete;
  WaylandPlayerApp& operator=(const WaylandPlayerApp&) = delete;

  // Runs the player until it is closed: 0 after a normal end, 1 when it could not start.
  int Run();

  // PlayerControls
  Settings& PlayerSettings() override { return settings_; }
  // The desktop icons are not drawn on Wayland.
  bool IconsVisible() const override { return false; }
  void ToggleIcons() override {}
  void SetIconFilter(int32_t filter) override { player_.SetIconFilter(filter); }
  void ApplyIconSize(int32_t) override {}
  void ApplyPicturePosition(PicturePosition mode) override;
  void ApplyPauseRules() override;
  void ApplyRenderingScale(int32_t setting) override;
  void ApplyMonitorLayout() override;
  void ApplySceneRotation() override;
  std::string SceneName() const override { return sceneName_; }
  void SceneChosen() override { ReloadScene(); }
  void Close() override;

 private:
  // The start-up steps once the outputs are known; false when the player
  // cannot run. Document errors are thrown.
  bool StartPlayer();
  // The scene to play: the one named on the command line, else the one the
  // "Scene" setting names, else the carried one.
  SceneDocument LoadScene();
  // The "Scene" setting changed: the scene shown fades out, the new one comes.
  void ReloadScene();
  // The scene shown fades out, `next` waits to take its place; the rotation
  // period counts from now.
  void FadeOver(SceneDocument next);
  // The rotation period has passed: the next library scene fades in.
  void RotateScene();
  void SwitchScene();
  void StartSound();
  void ServeWayland();
  // The pause rules learn how other clients' windows cover the outputs.
  void FollowCovers();
  void Tick();
  bool DrawFrame();
  void ArmFrameTimer(int pace);
  void WakeWithinPace();
  void OnCommand(RemoteCommand command);
  void Pause();
  void Resume();
  bool Held() const { return remotePauses_ > 0 || ruleReason_ != PauseReason::None; }
  void FollowHold();
  void Shutdown();

  PlayerOptions options_;
  WaylandLayer layer_;
  PlayerUiFactory makeUi_;
  std::ostream& err_;
  int argc_ = 1;
  char* argv_[4];
  // Members go in reverse order: the desktop last, after the device on its surfaces.
  std::unique_ptr<WaylandDesktop> desktop_;
  std::unique_ptr<QApplication> app_;
  Settings settings_;
  WallpaperPlayer player_;
  std::unique_ptr<PlayerUi> ui_;
  TerminationSignals signals_;
  std::unique_ptr<QSocketNotifier> waylandNotifier_, soundNotifier_, signalNotifier_;
  std::unique_ptr<QTimer> frameTimer_;
  std::unique_ptr<FrameStats> stats_;
  std::unique_ptr<QTimer> statsTimer_;
  std::unique_ptr<PauseWatch> pauseWatch_;
  std::unique_ptr<CommandServer> commands_;
  std::unique_ptr<RotationClock> rotation_;
  std::mt19937 random_{std::random_device{}()};  // the shuffled rotation's
  int remotePauses_ = 0;
  PauseReason ruleReason_ = PauseReason::None;
  RenderingScaleChoice scale_;
  bool closing_ = false;
  std::string sceneName_;
  std::optional<SceneDocument> nextScene_;  // waiting for the scene shown to fade out
  // No output took a frame for a while: nobody sees them, nothing is drawn
  // until the compositor takes the last frame.
  bool unseen_ = false;
  // A tick came while every output still waited for the compositor to take
  // the last frame: the frame is drawn as soon as one does.
  bool waitingForCompositor_ = false;
};

int RunWaylandPlayer(const PlayerOptions& options, WaylandLayer layer, const PlayerUiFactory& makeUi,
                     std::ostream& err);

}  // namespace gd
