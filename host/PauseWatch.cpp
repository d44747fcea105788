/*
 * Gathers what several watchers report into one PauseFacts. Each report updates its fact before
 * calling changed_, so the callback can read the new state through Facts(). The boolean facts pass
 * through SetFact, the window covers through ServeCover, SetMonitors or SetCovers.
 */
#include "host/PauseWatch.h"

#include <QDBusConnection>
#include <QSocketNotifier>

#include "desktop/CoverWatcher.h"
#include "host/MonitorPower.h"
#include "host/SessionWatchers.h"

namespace gd {

PauseWatch::PauseWatch(std::function<void()> changed, bool watchXWindows) : changed_(std::move(changed)) {
  if (watchXWindows) cover_ = std::make_unique<CoverWatcher>();
  if (cover_) facts_.monitors = cover_->Covers();
  if (cover_ && cover_->Fd() >= 0) {
    coverNotifier_ = std::make_unique<QSocketNotifier>(cover_->Fd(), QSocketNotifier::Read);
    QObject::connect(coverNotifier_.get(), &QSocketNotifier::activated, [this] { ServeCover(); });
    // This may call changed_ before the constructor returns. PlayerApp's pauseWatch_ is still null
    // then, so ApplyPauseRules returns at once, and Run calls it again afterwards.
    ServeCover();  // events queued while the first look was taken
  }
  screenSaver_ = std::make_unique<ScreenSaverWatcher>(
      QDBusConnection::sessionBus(),
      [this](bool active) { SetFact(&PauseFacts::screenSaverActive, active); });
  const QDBusConnection system = QDBusConnection::systemBus();
  lock_ = std::make_unique<SessionLockWatcher>(
      system, [this](bool locked) { SetFact(&PauseFacts::sessionLocked, locked); });
  battery_ = WatchBatteryPower(
      system, [this](bool onBattery) { SetFact(&PauseFacts::onBattery, onBattery); });
  monitorPower_ = std::make_unique<MonitorPowerWatcher>([this](bool off) { SetFact(&PauseFacts::monitorOff, off); });
}

// Defined here, where the watcher types that the header only forward-declares are complete.
// Members go in reverse order, so the notifier goes before the CoverWatcher whose descriptor it
// watches.
PauseWatch::~PauseWatch() = default;

void PauseWatch::SetMonitors(std::vector<ScreenRect> monitors) {
  // Without a CoverWatcher the covers come from SetCovers alone.
  if (!cover_) return;
  cover_->SetMonitors(std::move(monitors));
  facts_.monitors = cover_->Covers();
  changed_();
}

void PauseWatch::SetCovers(std::vector<MonitorCover> covers) {
  if (covers == facts_.monitors) return;
  facts_.monitors = std::move(covers);
  changed_();
}

void PauseWatch::ServeCover() {
  if (!cover_->ServeEvents()) return;
  facts_.monitors = cover_->Covers();
  changed_();
}

void PauseWatch::SetFact(bool PauseFacts::*fact, bool value) {
  // A repeated value, such as false reported at the start, calls nobody.
  if (facts_.*fact == value) return;
  facts_.*fact = value;
  changed_();
}

}  // namespace gd
