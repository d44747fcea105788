#pragma once
// The player on the X11 desktop: closes a running player, puts the player
// window on the desktop window, starts the scene with the user's settings,
// and plays it from a frame timer in Qt's event loop until it is closed.
// Other processes pause, resume and close it through X client messages, and
// tell it when the "Scene" setting names another scene to fade over to.

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/DesktopWindows.h"
#include "desktop/Monitors.h"
#include "desktop/PlayerEvents.h"
#include "desktop/PlayerWindow.h"
#include "desktop/XDisplay.h"
#include "desktop/XdndTarget.h"
#include "host/PlayerCore.h"

class QSocketNotifier;

namespace gd {

class PlayerApp final : public PlayerCore {
 public:
  PlayerApp(PlayerOptions options, PlayerUiFactory makeUi, std::ostream& err);
  ~PlayerApp() override;

  // Runs the player until it is closed. Returns the exit code: 0 after a
  // normal end, 1 when it could not start.
  int Run();

  // PlayerControls
  void ApplyMonitorLayout() override;
  // The monitors by their RandR names, the primary first.
  std::vector<MonitorId> MonitorIds() const override;

 private:
  // PlayerCore
  void ServeEvents() override { ServeX(); }
  void AfterFrame() override;
  void ShowOnDesktop(bool shown) override;
  void LeaveDesktop() override;
  // The work area and the monitors of the desktop (none in an ordinary
  // window), and the scale of its fonts.
  DesktopGeometry IconGeometry() override;
  double IconDisplayScale() override;

  void CloseRunningPlayers();
  // The start-up steps after the window exists; false when the player
  // cannot run. Document errors are thrown.
  bool StartPlayer();
  void ServeX();
  // Follows the desktop window when it changed or took the player window with it.
  void MoveWithDesktop(bool windowGone);
  // Mouse and keyboard on the player window go to the desktop icons.
  void OnInput(const PlayerEvent& event);
  // Icons dragged out over another application's window: Qt's drag takes over.
  void HandDragOver();
  // Files dropped onto the window from other applications go into the desktop folder.
  void AcceptDrops();
  void OnDrop(const PlayerEvent& event);
  void ServeDrops();
  void Shutdown();

  // Members go in reverse order: the display last, after every window and
  // the device on it (Shutdown releases the player's device before them).
  DisplayPtr display_;
  std::optional<DesktopWindows> desktop_;
  std::optional<Monitors> monitors_;
  std::vector<MonitorRect> monitorRects_;  // in the player window's coordinates, the primary first
  std::unique_ptr<PlayerWindow> window_;
  std::unique_ptr<XdndTarget> drops_;  // on window_, while the icons are there
  std::unique_ptr<QSocketNotifier> xNotifier_;
};

// Runs the player: the command line's default action.
int RunPlayer(const PlayerOptions& options, const PlayerUiFactory& makeUi, std::ostream& err);

}  // namespace gd
