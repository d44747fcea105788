#pragma once
// The player on the X11 desktop: closes a running player, puts the player
// window on the desktop window, starts the scene with the user's settings,
// and plays it from a frame timer in Qt's event loop until it is closed.
// Other processes pause, resume and close it through X client messages, and
// tell it when the "Scene" setting names another scene to fade over to.

#include <filesystem>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "desktop/DesktopWindows.h"
#include "desktop/Monitors.h"
#include "desktop/PlayerEvents.h"
#include "desktop/icons/DS_Desktop.h"
#include "desktop/icons/DoubleClick.h"
#include "desktop/PlayerWindow.h"
#include "desktop/XDisplay.h"
#include "desktop/XdndTarget.h"
#include "host/FrameStats.h"
#include "host/PauseRules.h"
#include "host/PlayerControls.h"
#include "host/PlayerRemote.h"
#include "host/PlayerUi.h"
#include "host/RenderingScaleChoice.h"
#include "host/RotationClock.h"
#include "host/Settings.h"
#include "host/TerminationSignals.h"
#include "runtime/WallpaperPlayer.h"

class QApplication;
class QSocketNotifier;
class QTimer;

namespace gd {

class CommandServer;
class PauseWatch;

struct PlayerOptions {
  std::optional<std::filesystem::path> document;  // none: the scene the player carries
  bool ordinaryWindow = false;                    // a resizable window instead of the desktop
  bool stats = false;                             // print what playing costs on the error stream
};

// Makes the tray icon and the settings dialog once the player runs; may be
// empty (no user interface).
using PlayerUiFactory = std::function<std::unique_ptr<PlayerUi>(PlayerControls&)>;

class PlayerApp final : public PlayerControls {
 public:
  PlayerApp(PlayerOptions options, PlayerUiFactory makeUi, std::ostream& err);
  ~PlayerApp() override;
  PlayerApp(const PlayerApp&) = delete;
  PlayerApp& operator=(const PlayerApp&) = delete;

  // Runs the player until it is closed. Returns the exit code: 0 after a
  // normal end, 1 when it could not start.
  int Run();

  // PlayerControls
  Settings& PlayerSettings() override { return settings_; }
  bool IconsVisible() const override;
  void ToggleIcons() override;
  void SetIconFilter(int32_t filter) override;
  void ApplyIconSize(int32_t size) override;
  void ApplyPicturePosition(PicturePosition mode) override;
  void ApplyPauseRules() override;
  void ApplyOwnIcons() override;
  void ApplyRenderingScale(int32_t setting) override;
  void ApplyMonitorLayout() override;
  void ApplySceneRotation() override;
  std::string SceneName() const override { return sceneName_; }
  void SceneChosen() override;
  bool OffersUseAsWallpaper() const override { return options_.ordinaryWindow && options_.document; }
  std::string UseAsWallpaper() override;
  void Close() override;

 private:
  void CloseRunningPlayers();
  // The start-up steps after the window exists; false when the player
  // cannot run. Document errors are thrown.
  bool StartPlayer();
  // The document to play: --document's, else the one the "Scene" setting
  // names (the carried one while it is empty or cannot be played: said on
  // the error stream). Throws DocumentFormatError when neither reads.
  SceneDocument LoadScene();
  // Reads the "Scene" setting again and fades over to its scene.
  void ReloadScene();
  // The scene shown fades out, `next` waits to take its place; the rotation
  // period counts from now.
  void FadeOver(SceneDocument next);
  // The rotation period has passed: the next library scene that reads
  // becomes the "Scene" setting and is faded over to.
  void RotateScene();
  // The scene shown has faded out: the next one takes its place.
  void SwitchScene();
  // Applies the volume and mute settings and listens to the sound graph.
  void StartSound();
  void ShowStartFailure(const std::string& reason);
  void ServeX();
  // Follows the desktop window when it changed or took the player window with it.
  void MoveWithDesktop(bool windowGone);
  // Mouse and keyboard on the player window go to the desktop icons.
  void OnInput(const PlayerEvent& event);
  void ShowIconMenu();
  // Icons dragged out over another application's window: Qt's drag takes over.
  void HandDragOver();
  // Files dropped onto the window from other applications go into the desktop folder.
  void AcceptDrops();
  void OnDrop(const PlayerEvent& event);
  void ServeDrops();
  void ReportIconError(const std::string& error);
  // The icons' room (work area) and sizes (size choice, display scale) from the desktop.
  void ApplyIconLayout();
  // Errors and trust questions the icon view has for the user.
  void AnswerIconView();
  void Tick();
  // Moves the scene on and draws a frame when it changed; true when one was presented.
  bool DrawFrame();
  // Tells --stats of a frame drawn and of the slide it showed.
  void CountFrame();
  // The next tick: at the pace while the picture moves, later while it is still.
  void ArmFrameTimer(int pace);
  // The next tick comes within the pace (it may be waiting longer for a still picture).
  void WakeWithinPace();
  // A command from `glimmerdeck --pause` and the like, or from a second start.
  void OnCommand(RemoteCommand command);
  // `--pause` and `--resume`: they nest, and hide and show the player.
  void Pause();
  void Resume();
  // Paused by the user or by a rule: no frame work, no folder listing, no sound.
  bool Held() const { return remotePauses_ > 0 || ruleReason_ != PauseReason::None; }
  // Makes the sound and the frame timer follow Held().
  void FollowHold();
  void Shutdown();

  PlayerOptions options_;
  PlayerUiFactory makeUi_;
  std::ostream& err_;
  int argc_ = 1;
  char* argv_[4];
  // Members go in reverse order: the display last, after every window and
  // the device on it.
  DisplayPtr display_;
  std::unique_ptr<QApplication> app_;
  Settings settings_;
  std::optional<DesktopWindows> desktop_;
  std::optional<Monitors> monitors_;
  std::vector<MonitorRect> monitorRects_;  // in the player window's coordinates, the primary first
  std::unique_ptr<PlayerWindow> window_;
  std::unique_ptr<XdndTarget> drops_;  // on window_, while the icons are there
  WallpaperPlayer player_;
  std::string sceneName_;
  std::optional<SceneDocument> nextScene_;  // waiting for the scene shown to fade out
  std::unique_ptr<DS_Desktop> icons_;
  DoubleClick clicks_;
  std::unique_ptr<PlayerUi> ui_;
  TerminationSignals signals_;
  std::unique_ptr<QSocketNotifier> xNotifier_, soundNotifier_, signalNotifier_;
  std::unique_ptr<QTimer> frameTimer_;
  std::unique_ptr<RotationClock> rotation_;
  std::mt19937 random_{std::random_device{}()};  // the shuffled rotation's
  std::unique_ptr<FrameStats> stats_;
  const void* statsSlide_ = nullptr;  // the slide whose figures --stats gathers
  std::unique_ptr<QTimer> statsTimer_;
  std::unique_ptr<PauseWatch> pauseWatch_;
  std::unique_ptr<CommandServer> commands_;
  int remotePauses_ = 0;
  PauseReason ruleReason_ = PauseReason::None;
  RenderingScaleChoice scale_;
  bool closing_ = false;
  std::chrono::steady_clock::time_point workAreaRead_;
};

// Runs the player: the command line's default action.
int RunPlayer(const PlayerOptions& options, const PlayerUiFactory& makeUi, std::ostream& err);

}  // namespace gd
