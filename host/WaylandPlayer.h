#pragma once
// The player on a Wayland desktop: the scene on a layer surface of every
// output (see WaylandDesktop), each output a monitor with a scene of its own
// where the settings give it one (the first output is the primary, its
// scene has the sound), drawn at the Sleep-time pace where the
// compositor has taken the last frame, with the user's settings, the tray
// icon and the dialog on Qt's Wayland platform, until it is closed. The
// desktop icons are hidden at first (compositors such as sway show none,
// and desktops that have them draw their own); turned on, they are drawn
// over the scene and take the pointer.

#include <memory>
#include <ostream>

#include "host/PlayerCore.h"
#include "platform/wayland/WaylandDesktop.h"

class QSocketNotifier;

namespace gd {

class WaylandPlayerApp final : public PlayerCore {
 public:
  WaylandPlayerApp(PlayerOptions options, WaylandLayer layer, PlayerUiFactory makeUi, std::ostream& err);
  ~WaylandPlayerApp() override;

  // Runs the player until it is closed: 0 after a normal end, 1 when it could not start.
  int Run();

  // PlayerControls
  void ApplyMonitorLayout() override;

 private:
  // PlayerCore
  void ServeEvents() override { ServeWayland(); }
  // Frames go only where the compositor took the last one.
  bool MayDraw() override;
  void ShowOnDesktop(bool shown) override { desktop_->SetShown(shown); }
  // The icons on the first output, at its scale; there is no work area to keep clear of.
  DesktopGeometry IconGeometry() override;
  double IconDisplayScale() override;
  // Shown icons take the pointer on the surfaces; hidden, it passes to what is below.
  void IconsShown(bool shown) override;

  // The start-up steps once the outputs are known; false when the player
  // cannot run. Document errors are thrown.
  bool StartPlayer();
  void ServeWayland();
  // The pause rules learn how other clients' windows cover the outputs.
  void FollowCovers();
  void Shutdown();

  WaylandLayer layer_;
  // Members go in reverse order: the desktop last, after the device on its
  // surfaces (Shutdown releases the player's device before it).
  std::unique_ptr<WaylandDesktop> desktop_;
  std::unique_ptr<QSocketNotifier> waylandNotifier_;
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
