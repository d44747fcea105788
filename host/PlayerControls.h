#pragma once
// What the tray menu and the settings dialog ask of the running player. The
// player application implements it; the tray and the dialog hold a reference
// and never reach into the player's window, device or scene themselves.

#include <cstdint>
#include <string>
#include <vector>

#include "host/ConnectedMonitors.h"
#include "runtime/RenderContext.h"

namespace gd {

class Settings;

class PlayerControls {
 public:
  virtual ~PlayerControls() = default;

  // The settings store the player reads its pacing, language and switches from.
  virtual Settings& PlayerSettings() = 0;

  // Whether the desktop icons are drawn over the animation, and the switch.
  virtual bool IconsVisible() const = 0;
  virtual void ToggleIcons() = 0;
  // The icon texture's filter: 1 point, 2 linear.
  virtual void SetIconFilter(int32_t filter) = 0;
  // The desktop icons' size: 0 small, 1 medium, 2 large.
  virtual void ApplyIconSize(int32_t size) = 0;
  // Applies the "Rendering scale" setting's value at once.
  virtual void ApplyRenderingScale(int32_t setting) = 0;
  // Lays the scene out on the monitors again, as "Span monitors" now says.
  virtual void ApplyMonitorLayout() = 0;
  // Applies a picture position to every slide at once.
  virtual void ApplyPicturePosition(PicturePosition mode) = 0;
  // The switches of the desktop's own icons (home, trash, volumes) or the
  // interface language changed: the icons follow them now.
  virtual void ApplyOwnIcons() {}
  // A pause rule setting changed: the player pauses or plays on as they say now.
  virtual void ApplyPauseRules() {}
  // "Rotation minutes", "Rotation order" or "Rotation per monitor" changed:
  // the period counts from now.
  virtual void ApplySceneRotation() {}
  // The monitors the player shows its scenes on, for the settings dialog's
  // monitor chooser: those of the session, unless the player knows better.
  virtual std::vector<MonitorId> MonitorIds() const { return ConnectedMonitors().value_or(std::vector<MonitorId>{}); }
  // The name of the scene the player plays (its first slide's, or its file's).
  virtual std::string SceneName() const = 0;
  // The "Scene" setting changed: the desktop player plays what it names now,
  // fading over from the scene it showed.
  virtual void SceneChosen() = 0;
  // A preview of a scene file offers to make the file the wallpaper, as
  // `glimmerdeck set FILE` does; the action answers why it could not, empty
  // when it worked.
  virtual bool OffersUseAsWallpaper() const { return false; }
  virtual std::string UseAsWallpaper() { return {}; }
  // Ends the player cleanly (tray icon removed, sound stopped, exit code 0).
  virtual void Close() = 0;
};

}  // namespace gd
