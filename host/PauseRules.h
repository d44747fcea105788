#pragma once
// When the player pauses by itself: the four pause rules (each a setting)
// weighed against what is observed of the session. Plain data in, an answer
// out; the watchers that observe live elsewhere (PauseWatch).

#include <vector>

#include "desktop/WindowCover.h"
#include "host/Settings.h"

namespace gd {

// What the watchers observed.
struct PauseFacts {
  std::vector<MonitorCover> monitors;  // one per monitor
  bool screenSaverActive = false;      // org.freedesktop.ScreenSaver's GetActive
  bool sessionLocked = false;          // logind's LockedHint of our session
  bool onBattery = false;              // UPower's OnBattery
  bool monitorOff = false;             // the X server's DPMS: standby, suspend or off
};

// The rules in force, from the settings of the same names.
struct PauseRuleSettings {
  bool fullscreen = true;  // "Pause fullscreen"
  bool maximized = false;  // "Pause maximized"
  bool locked = true;      // "Pause locked"
  bool battery = false;    // "Pause on battery"

  static PauseRuleSettings From(Settings& settings);
};

// Why the player is paused by a rule; None: it plays.
enum class PauseReason { None, Locked, MonitorOff, Covered, Battery };

// A locked screen or an active screensaver first, then a monitor switched
// off (under the same rule: nobody sees the screen), then covered monitors
// (every monitor hidden, each by a fullscreen window or by maximized windows
// as the rules allow), then battery power.
PauseReason ReasonToPause(const PauseFacts& facts, const PauseRuleSettings& rules);

// A few words for the reason, as --stats reports it: "the screen is locked".
const char* DescribePauseReason(PauseReason reason);

}  // namespace gd
