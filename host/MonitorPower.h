#pragma once
// The monitor's power as the pause rules weigh it: whether the X server has
// switched it off through its DPMS extension.

#include <functional>
#include <memory>

#include "desktop/XDisplay.h"

class QTimer;

namespace gd {

// Whether the X server has switched the monitor off through DPMS (standby,
// suspend or off: the screen is blank). The extension sends no news of a
// change, so its state is asked every kPollInterval, on an X connection of
// its own. A server without DPMS is never asked and leaves the fact false,
// as does one where DPMS is disabled (`xset -dpms`).
class MonitorPowerWatcher final {
 public:
  static constexpr int kPollInterval = 2000;  // milliseconds
  explicit MonitorPowerWatcher(std::function<void(bool)> changed);
  ~MonitorPowerWatcher();

 private:
  void Ask();

  DisplayPtr display_;
  std::function<void(bool)> changed_;
  std::unique_ptr<QTimer> timer_;
  bool off_ = false;
};

}  // namespace gd
