#pragma once
// Everything the pause rules look at, watched from Qt's event loop: the
// windows covering the monitors (on an X connection of its own), the
// screensaver on the session bus, and the session's lock and battery power
// on the system bus. Each change of a fact is passed on; nothing is polled.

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

class PauseWatch {
 public:
  // Starts watching; `changed` is called after any fact changed.
  explicit PauseWatch(std::function<void()> changed);
  ~PauseWatch();
  PauseWatch(const PauseWatch&) = delete;
  PauseWatch& operator=(const PauseWatch&) = delete;

  const PauseFacts& Facts() const { return facts_; }
  // The monitors to judge; empty: the whole screen as one.
  void SetMonitors(std::vector<ScreenRect> monitors);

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
};

}  // namespace gd
