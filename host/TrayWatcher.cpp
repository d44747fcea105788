/*
 * Forwards registrations of the tray service to a callback.
 */
#include "host/TrayWatcher.h"

#include <QDBusServiceWatcher>

namespace gd {

TrayWatcher::TrayWatcher(const QDBusConnection& bus, std::function<void()> trayAppeared) {
  if (!bus.isConnected()) return;
  watcher_ = std::make_unique<QDBusServiceWatcher>(QString::fromLatin1(kTrayWatcherService), bus,
                                                   QDBusServiceWatcher::WatchForRegistration);
  // The callback moves into the connection, which ends with watcher_ or this object, whichever
  // goes first.
  connect(watcher_.get(), &QDBusServiceWatcher::serviceRegistered, this,
          [appeared = std::move(trayAppeared)](const QString&) { appeared(); });
}

TrayWatcher::~TrayWatcher() = default;

}  // namespace gd
