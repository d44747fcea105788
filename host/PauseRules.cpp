/*
 * Weighs observed session facts against the enabled rules and gives a single reason to pause. The
 * checks run in a fixed order and the first match wins, so a locked laptop on battery reports the
 * lock.
 */
#include "host/PauseRules.h"

#include <algorithm>

namespace gd {

PauseRuleSettings PauseRuleSettings::From(Settings& settings) {
  return PauseRuleSettings{settings.Get(kPauseFullscreen) != 0, settings.Get(kPauseMaximized) != 0,
                           settings.Get(kPauseLocked) != 0, settings.Get(kPauseOnBattery) != 0};
}

PauseReason ReasonToPause(const PauseFacts& facts, const PauseRuleSettings& rules) {
  if (rules.locked && (facts.sessionLocked || facts.screenSaverActive)) return PauseReason::Locked;
  if (rules.locked && facts.monitorOff) return PauseReason::MonitorOff;
  // all_of is true for an empty list, so without the first test a session with no known monitors
  // would count as covered. One monitor left uncovered keeps the scene playing.
  const bool covered =
      !facts.monitors.empty() &&
      std::all_of(facts.monitors.begin(), facts.monitors.end(), [&](const MonitorCover& m) {
        return (rules.fullscreen && m.fullscreen) || (rules.maximized && m.maximized);
      });
  if (covered) return PauseReason::Covered;
  if (rules.battery && facts.onBattery) return PauseReason::Battery;
  return PauseReason::None;
}

const char* DescribePauseReason(PauseReason reason) {
  switch (reason) {
    case PauseReason::Locked:
      return "the screen is locked";
    case PauseReason::MonitorOff:
      return "the monitor is switched off";
    case PauseReason::Covered:
      return "windows cover the screen";
    case PauseReason::Battery:
      return "the computer runs on battery";
    case PauseReason::None:
      break;
  }
  // Serves None and any value outside the enumerators.
  return "nothing";
}

}  // namespace gd
