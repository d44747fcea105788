#pragma once
// The session's state over D-Bus, each fact a small watcher that says when
// it changes: the screensaver (org.freedesktop.ScreenSaver on the session
// bus), the lock of our login session (logind's LockedHint) and battery power
// (UPower's OnBattery), both on the system bus. A bus that is not connected,
// or a service that is not there, leaves the fact false; a service that
// starts later is asked then, and one that ends takes its fact with it.
// The monitor's power, from the X server, is watched in MonitorPower.h.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class QDBusServiceWatcher;

namespace gd {

// The screensaver's GetActive, followed by its ActiveChanged signal.
class ScreenSaverWatcher final : public QObject {
  Q_OBJECT
 public:
  ScreenSaverWatcher(const QDBusConnection& bus, std::function<void(bool)> changed);
  ~ScreenSaverWatcher() override;

 private slots:
  void OnActiveChanged(bool active);

 private:
  void AskActive();
  void Report(bool active);

  QDBusConnection bus_;
  std::function<void(bool)> changed_;
  std::unique_ptr<QDBusServiceWatcher> service_;
  unsigned news_ = 0;  // signals seen: an answer asked for before one is stale
};

// A boolean property of one object, read once and followed through the
// standard PropertiesChanged signal.
class BusPropertyWatcher final : public QObject {
  Q_OBJECT
 public:
  BusPropertyWatcher(const QDBusConnection& bus, const QString& service, const QString& path,
                     const QString& interface, const QString& property,
                     std::function<void(bool)> changed);
  ~BusPropertyWatcher() override;

 private slots:
  void OnPropertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);

 private:
  void AskValue();
  void Report(bool value);

  QDBusConnection bus_;
  QString service_, path_, interface_, property_;
  std::function<void(bool)> changed_;
  std::unique_ptr<QDBusServiceWatcher> serviceWatcher_;
  unsigned news_ = 0;
};

// logind's LockedHint of the session we run in: the session named by
// XDG_SESSION_ID, else the one logind finds for our process, else the
// user's session logind picks.
class SessionLockWatcher final {
 public:
  SessionLockWatcher(const QDBusConnection& bus, std::function<void(bool)> changed);
  ~SessionLockWatcher();

 private:
  // Asks logind the look-ups in turn until one names a session, then watches it.
  void FindSession(std::vector<QDBusMessage> lookups);

  QDBusConnection bus_;
  std::function<void(bool)> changed_;
  QObject context_;  // owns the pending look-up
  std::unique_ptr<BusPropertyWatcher> locked_;
};

// UPower's OnBattery.
std::unique_ptr<BusPropertyWatcher> WatchBatteryPower(const QDBusConnection& bus,
                                                      std::function<void(bool)> changed);

}  // namespace gd
