#pragma once
// What the player does the same on every desktop backend: the user's
// settings, the scene (loaded, reloaded, faded over, rotated), its sound, the
// frame timer at the Sleep-time pace (longer while the picture is still), the
// rendering scale, the pause rules and `--pause` that hold it, `--stats`, the
// commands of other processes, the tray icon and dialog, and the desktop
// icons with what the pointer does to them. A backend (X11, Wayland) derives
// from it and adds only its windowing, input events, outputs and
// presentation, through the hooks below.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/icons/DS_Desktop.h"
#include "desktop/icons/DesktopGeometry.h"
#include "desktop/icons/DoubleClick.h"
#include "host/FrameStats.h"
#include "host/MonitorScenes.h"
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

class PlayerCore : public PlayerControls {
 public:
  PlayerCore(const PlayerCore&) = delete;
  PlayerCore& operator=(const PlayerCore&) = delete;

  // PlayerControls
  Settings& PlayerSettings() override { return settings_; }
  bool IconsVisible() const override { return icons_ && icons_->IconsVisible(); }
  void ToggleIcons() override;
  void ApplyIconSize(int32_t) override { ApplyIconLayout(); }
  void ApplyOwnIcons() override;
  void SetIconFilter(int32_t filter) override { player_.SetIconFilter(filter); }
  void ApplyPicturePosition(PicturePosition mode) override;
  void ApplyPauseRules() override;
  void ApplyRenderingScale(int32_t setting) override;
  void ApplySceneRotation() override;
  std::string SceneName() const override { return sceneName_; }
  void SceneChosen() override;
  bool OffersUseAsWallpaper() const override { return options_.ordinaryWindow && options_.document; }
  std::string UseAsWallpaper() override;
  void Close() override;

 protected:
  PlayerCore(PlayerOptions options, PlayerUiFactory makeUi, std::ostream& err);
  ~PlayerCore() override;

  // The backend's part of a tick and of pausing. ServeEvents reads what its
  // display server sent; MayDraw answers whether a frame may be drawn now
  // (it may stop the frame timer until its display wakes it);
  // AfterFrame follows a tick's frame; ShowOnDesktop hides the scene on
  // `--pause` and shows it on the last `--resume`; LeaveDesktop comes when
  // the player starts to close.
  virtual void ServeEvents() = 0;
  virtual bool MayDraw() { return true; }
  virtual void AfterFrame() {}
  virtual void ShowOnDesktop(bool shown) = 0;
  virtual void LeaveDesktop() {}
  // What the desktop icons may fill (monitors, work area) in the window's
  // pixels, and the display's scale for their sizes.
  virtual DesktopGeometry IconGeometry() = 0;
  virtual double IconDisplayScale() = 0;
  // The icons were shown or hidden (the tray's or the dialog's switch).
  virtual void IconsShown(bool) {}

  // Qt for the tray and the dialog on `platform` (unless the user chose one
  // through QT_QPA_PLATFORM); hiding the dialog never ends the player.
  void MakeApplication(const char* platform);
  // The commands of `glimmerdeck --pause` and the like, and of a second start.
  void ListenForCommands();
  // The device on `target` (said to be `where` in the error), the rendering
  // scale, the scene with the user's picture position and icon smoothing, and
  // its sound; false, said on the error stream, when there is no device.
  // Document errors are thrown.
  bool StartScene(const DeviceTarget& target, std::string_view where);
  // Says on the error stream and in a message box that the scene cannot be
  // played (`reason` on the error stream only), until the user closes the
  // box or the session ends.
  void ShowStartFailure(const std::string& reason);
  // The tray icon and, when the settings say so, the dialog; false when
  // either cannot be made.
  bool StartUi();
  // Our view of the user's desktop folder, painted into the icon image over
  // the scene in a window of `width` × `height`; shown from the start or not.
  void StartIcons(int width, int height, bool shown);
  // The frame timer, the rotation clock, --stats and the termination
  // signals: what runs the player once it has started.
  void StartClocks();
  // Qt's loop until the player is closed.
  void RunEventLoop();
  // Stops what StartClocks, ListenForCommands, StartUi and StartIcons began
  // and the pause watch; the backend then releases the player, its windows
  // and the application.
  void StopPlaying();

  // The "Scene" or "Monitor scenes" setting changed: the scenes of the
  // monitors whose scene changed fade out, the new ones come.
  void ReloadScene();
  // Where the frame goes on the window (`layout`) and the window's monitors
  // (`monitors`, in window pixels, the primary first, each known by
  // `ids`): each distinct scene they show is drawn once per frame and
  // copied onto the monitors that show it. The primary monitor's scene is
  // the player's own (with the sound); the others are loaded here when
  // they are not playing yet.
  void ApplyScreenLayout(ScreenLayout layout, std::vector<MonitorId> ids, std::vector<RECT> monitors);
  // Moves the scene on and draws a frame when it changed; true when one was presented.
  bool DrawFrame();
  // The next tick comes within the pace (it may be waiting longer for a still picture).
  void WakeWithinPace();
  void ShowSettings();
  // `--pause` and `--resume`: they nest, and hide and show the player.
  void Pause();
  void Resume();
  // Paused by the user or by a rule: no frame work, no folder listing, no sound.
  bool Held() const { return remotePauses_ > 0 || ruleReason_ != PauseReason::None; }

  // The pointer on the scene at (x, y) in the window's pixels, with X's
  // button numbers (1 left, 2 middle, 3 right), the Shift and Control
  // modifiers, and the time in milliseconds (two presses close in time and
  // place are a double click).
  struct PointerAction {
    enum Kind { Press, Release, Move };
    Kind kind = Move;
    int x = 0, y = 0;
    unsigned button = 0;
    unsigned modifiers = 0;
    unsigned long time = 0;
  };
  // The desktop icons take it (a right click's release opens their menu);
  // without icons a preview's right click opens its own menu.
  void OnPointer(const PointerAction& action);
  // The icon view while it takes input (icons shown, player not paused), else null.
  IconView* IconInput();
  // After input the view is drawn at once, as a desktop does, not on the
  // next tick, and its errors and questions go to the user.
  void AfterIconInput();
  // The icons' room and sizes from the desktop, again.
  void ApplyIconLayout();
  // Errors and trust questions the icon view has for the user.
  void AnswerIconView();
  void ReportIconError(const std::string& error);

  PlayerOptions options_;
  std::ostream& err_;
  std::unique_ptr<QApplication> app_;
  Settings settings_;
  WallpaperPlayer player_;
  std::unique_ptr<PlayerUi> ui_;
  TerminationSignals signals_;
  std::unique_ptr<QTimer> frameTimer_;
  std::unique_ptr<PauseWatch> pauseWatch_;
  std::unique_ptr<DS_Desktop> icons_;
  bool closing_ = false;

 private:
  // The document to play: --document's, else the one the "Scene" setting
  // names (the carried one while it is empty or cannot be played: said on
  // the error stream). Throws DocumentFormatError when neither reads.
  SceneDocument LoadScene();
  // The scenes the monitors show by the settings, each once, the player's
  // own first: with a layout of copies, by "Monitor scenes" and the
  // monitors known; else (one picture over the window, a preview) "Scene" alone.
  ShownScenes WantedScenes();
  // Loads the other monitors' scenes that are wanted and not playing
  // (taken from `loaded` where it has them), drops the ones no longer
  // shown, and gives every scene the copies of its monitors.
  void ArrangeScenes(std::map<std::string, SceneDocument> loaded = {});
  // Per monitor rotation: the next scene of each monitor.
  void RotateMonitorScenes();
  // The scene shown fades out, `next` waits to take its place; the rotation
  // period counts from now.
  void FadeOver(SceneDocument next);
  // The rotation period has passed: the next library scene that reads
  // becomes the "Scene" setting and is faded over to.
  void RotateScene();
  // The scene shown has faded out: the next one takes its place.
  void SwitchScene();
  // The primary monitor shows `scene`, which already plays beside the
  // player's own (another monitor became primary, or the primary was set to
  // another monitor's scene): that scene becomes the player's own as it
  // plays, with the sound, and the own one plays on beside it. False when
  // `scene` does not play (or is still fading in over another).
  bool TakeOwnScene(const std::string& scene);
  // Applies the volume and mute settings and listens to the sound graph.
  void StartSound();
  void Tick();
  // Tells --stats of a frame drawn and of the slide it showed.
  void CountFrame();
  // The next tick: at the pace while the picture moves, later while it is still.
  void ArmFrameTimer(int pace);
  // A command from `glimmerdeck --pause` and the like, or from a second start.
  void OnCommand(RemoteCommand command);
  // Makes the sound and the frame timer follow Held().
  void FollowHold();
  void ShowIconMenu();

  PlayerUiFactory makeUi_;
  int argc_ = 1;
  char* argv_[4];
  std::string sceneName_;
  std::string ownScene_;  // the scene text the player's own scene was loaded by
  std::vector<MonitorId> monitorIds_;
  std::vector<RECT> monitorRects_;          // one per id
  std::optional<SceneDocument> nextScene_;  // waiting for the scene shown to fade out
  std::unique_ptr<QSocketNotifier> soundNotifier_, signalNotifier_;
  std::unique_ptr<RotationClock> rotation_;
  std::mt19937 random_{std::random_device{}()};  // the shuffled rotation's
  std::unique_ptr<FrameStats> stats_;
  const void* statsSlide_ = nullptr;  // the slide whose figures --stats gathers
  std::unique_ptr<QTimer> statsTimer_;
  std::unique_ptr<CommandServer> commands_;
  int remotePauses_ = 0;
  PauseReason ruleReason_ = PauseReason::None;
  RenderingScaleChoice scale_;
  DoubleClick clicks_;
  std::chrono::steady_clock::time_point workAreaRead_;
};

}  // namespace gd
