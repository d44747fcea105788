#pragma once
// Everything the pause rules look at, watched from Qt's event loop: the
// windows covering the monitors (on an X connection of its own), the
// screensaver on the session bus, the session's lock and battery power on
// the system bus, and the monitor's power (DPMS). Each change of a fact is
// passed on; only the monitor's power, of which the server sends no news, is
// polled (every two seconds, on servers that have DPMS).

#include <functional>
#include <memory>
#include <vector>

#include "host/PauseRules.h"

class QSocketNotifier;

namespace gd {

class CoverWatcher;
class ScreenSaverWatcher;
class SessionLockWatcher;
class BusPropertyWatcher;
class MonitorPowerWatcher;

class PauseWatch {
 public:
  // Starts watching; `changed` is called after any fact changed. Without
  // `watchXWindows` the covering windows are told through SetCovers.
  explicit PauseWatch(std::function<void()> changed, bool watchXWindows = true);
  ~PauseWatch();
  PauseWatch(const PauseWatch&) = delete;
  PauseWatch& operator=(const PauseWatch&) = delete;

  const PauseFacts& Facts() const { return facts_; }
  // The monitors to judge; empty: the whole screen as one.
  void SetMonitors(std::vector<ScreenRect> monitors);
  // How each monitor is covered, as another watcher saw it.
  void SetCovers(std::vector<MonitorCover> covers);

 private:
  void ServeCover();
  void SetFact(bool PauseFacts::*fact, bool value);

  std::function<void()> changed_;
  PauseFacts facts_;
  std::unique_ptr<CoverWatcher> cover_;
  std::unique_ptr<QSocketNotifier> coverNotifier_;
  std::unique_ptr<ScreenSaverWatcher> screenSaver_;
  std::unique_ptr<SessionLockWatcher> lock_;
  std::unique_ptr<BusPropertyWatcher> battery_;
  std::unique_ptr<MonitorPowerWatcher> monitorPower_;
};

}  // namespace gd
