#pragma once
// Notices a D-Bus tray (a panel's StatusNotifierWatcher service) that starts
// after the tray icon was added, or starts again with a restarted panel. Qt
// picks the D-Bus tray only when that service is there as the icon is made,
// so the icon is made anew then. (Trays of the X system-tray protocol that
// come and go are followed by Qt itself.)

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <memory>

class QDBusServiceWatcher;

namespace gd {

inline constexpr const char* kTrayWatcherService = "org.kde.StatusNotifierWatcher";

class TrayWatcher final : public QObject {
 public:
  // Calls `trayAppeared` each time the service is registered on `bus`;
  // does nothing when the bus is not connected.
  TrayWatcher(const QDBusConnection& bus, std::function<void()> trayAppeared);
  ~TrayWatcher() override;

 private:
  std::unique_ptr<QDBusServiceWatcher> watcher_;
};

}  // namespace gd
