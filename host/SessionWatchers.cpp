/*
 * Turns facts published on D-Bus into calls of a bool callback. Each watcher subscribes to the
 * change signal first, then asks for the current value, and asks again when the service appears on
 * the bus; when the service leaves, it reports false. Requests are asynchronous, so answers arrive
 * through the event loop and can cross with signals; a counter of signals seen decides which
 * answers are stale. The lock watcher first has to find its session and then hands the work to a
 * property watcher.
 */
#include "host/SessionWatchers.h"

#include <unistd.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <cstdlib>
#include <optional>
#include <vector>

namespace gd {
namespace {

// The screensaver's interface has the same name as its service, so this string is passed for both.
const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kLogindService = QStringLiteral("org.freedesktop.login1");

// Calls `method` and hands its reply (or error) to `answered` on the
// caller's thread, unless `context` is gone first.
void CallAsync(const QDBusConnection& bus, QDBusMessage method, QObject* context,
               std::function<void(const QDBusMessage&)> answered) {
  // Watching never starts a service that is not running.
  method.setAutoStartService(false);
  // As a child of `context` the pending call dies with it, so a late reply cannot reach callbacks
  // that captured a destroyed object.
  auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(method), context);
  QObject::connect(pending, &QDBusPendingCallWatcher::finished, context,
                   [answered = std::move(answered)](QDBusPendingCallWatcher* call) {
                     // The call is still emitting its signal here, so it is only marked for
                     // deletion and goes once control is back in the event loop.
                     call->deleteLater();
                     answered(call->reply());
                   });
}

// The callbacks are copied into the connections, so the arguments may be temporaries. The caller
// must keep the returned watcher: destroying it ends the notifications.
std::unique_ptr<QDBusServiceWatcher> WatchService(const QString& service,
                                                  const QDBusConnection& bus, QObject* context,
                                                  const std::function<void()>& registered,
                                                  const std::function<void()>& unregistered) {
  auto watcher = std::make_unique<QDBusServiceWatcher>(
      service, bus,
      QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
  QObject::connect(watcher.get(), &QDBusServiceWatcher::serviceRegistered, context,
                   [registered] { registered(); });
  QObject::connect(watcher.get(), &QDBusServiceWatcher::serviceUnregistered, context,
                   [unregistered] { unregistered(); });
  return watcher;
}

// The first argument of a reply as a boolean; none for an error or another type.
std::optional<bool> FirstBool(const QDBusMessage& reply) {
  // An error reply, such as the one for a service that is not running, ends here as no value.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
    return std::nullopt;
  QVariant value = reply.arguments().first();
  // Properties.Get wraps its value in a variant while GetActive returns a bare boolean; one layer
  // is removed so both can be read the same way.
  if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  // The type must match exactly: a number 1 or a string "true" would convert to a boolean but is
  // refused.
  if (value.userType() != QMetaType::Bool) return std::nullopt;
  return value.toBool();
}

}  // namespace

ScreenSaverWatcher::ScreenSaverWatcher(const QDBusConnection& bus,
                                       std::function<void(bool)> changed)
    : bus_(bus), changed_(std::move(changed)) {
  if (!bus_.isConnected()) return;
  // Subscribing comes before asking, so a change between the two is not lost. The slot is looked
  // up by its text signature, which must match the declaration.
  bus_.connect(kScreenSaverService, kScreenSaverPath, kScreenSaverService,
               QStringLiteral("ActiveChanged"), this, SLOT(OnActiveChanged(bool)));
  service_ = WatchService(
      kScreenSaverService, bus_, this, [this] { AskActive(); }, [this] { Report(false); });
  AskActive();
}

// Defined here because the header only forward-declares QDBusServiceWatcher, and unique_ptr needs
// the complete type to delete it.
ScreenSaverWatcher::~ScreenSaverWatcher() = default;

void ScreenSaverWatcher::OnActiveChanged(bool active) {
  ++news_;
  Report(active);
}

void ScreenSaverWatcher::AskActive() {
  // The reply counts only if no signal came in the meantime. Asked at news_ 3 and answered after a
  // signal made it 4, it is dropped, since the signal already reported something newer.
  const unsigned asked = news_;
  CallAsync(bus_,
            QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath,
                                           kScreenSaverService, QStringLiteral("GetActive")),
            this, [this, asked](const QDBusMessage& reply) {
              if (asked != news_) return;
              // A failed or unreadable reply reports nothing, which leaves the receiver with the
              // last value it was told.
              if (const auto active = FirstBool(reply)) Report(*active);
            });
}

// Values are passed on without comparing them to the last one, so the receiver must accept the
// same value twice in a row.
void ScreenSaverWatcher::Report(bool active) {
  changed_(active);
}

BusPropertyWatcher::BusPropertyWatcher(const QDBusConnection& bus, const QString& service,
                                       const QString& path, const QString& interface,
                                       const QString& property, std::function<void(bool)> changed)
    : bus_(bus),
      service_(service),
      path_(path),
      interface_(interface),
      property_(property),
      changed_(std::move(changed)) {
  if (!bus_.isConnected()) return;
  // The signal belongs to the Properties interface, whatever interface the property is on; the
  // slot does the filtering.
  bus_.connect(service_, path_, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
               SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList)));
  serviceWatcher_ = WatchService(
      service_, bus_, this, [this] { AskValue(); }, [this] { Report(false); });
  AskValue();
}

BusPropertyWatcher::~BusPropertyWatcher() = default;

void BusPropertyWatcher::OnPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                             const QStringList& invalidated) {
  // An object can have several interfaces, and their changes arrive through the same signal.
  if (interface != interface_) return;
  if (const auto value = changed.find(property_); value != changed.end()) {
    ++news_;
    // A value of another type still counts as news, so older answers are dropped, but nothing is
    // reported.
    if (value->userType() == QMetaType::Bool) Report(value->toBool());
  } else if (invalidated.contains(property_)) {
    // The service named the property without its new value, so it has to be fetched. Counting
    // first makes requests already under way stale while the new one stays valid: with news_ going
    // from 2 to 3, only an answer asked for at 3 is taken.
    ++news_;
    AskValue();
  }
}

void BusPropertyWatcher::AskValue() {
  QDBusMessage get =
      QDBusMessage::createMethodCall(service_, path_, kPropertiesInterface, QStringLiteral("Get"));
  get << interface_ << property_;
  const unsigned asked = news_;
  CallAsync(bus_, get, this, [this, asked](const QDBusMessage& reply) {
    if (asked != news_) return;
    if (const auto value = FirstBool(reply)) Report(*value);
  });
}

void BusPropertyWatcher::Report(bool value) {
  changed_(value);
}

SessionLockWatcher::SessionLockWatcher(const QDBusConnection& bus,
                                       std::function<void(bool)> changed)
    : bus_(bus), changed_(std::move(changed)) {
  if (!bus_.isConnected()) return;
  // Our session by its id, else the one of our process, else the one logind
  // picks for the user (a player started outside any session, by a service).
  const QString manager = QStringLiteral("/org/freedesktop/login1");
  const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
  auto getSession = [&](const QString& id) {
    QDBusMessage call = QDBusMessage::createMethodCall(kLogindService, manager, managerInterface,
                                                       QStringLiteral("GetSession"));
    call << id;
    return call;
  };
  std::vector<QDBusMessage> lookups;
  // An empty variable is treated like an unset one.
  if (const char* id = std::getenv("XDG_SESSION_ID"); id && *id) {
    lookups.push_back(getSession(QString::fromUtf8(id)));
  }
  QDBusMessage byProcess = QDBusMessage::createMethodCall(kLogindService, manager, managerInterface,
                                                          QStringLiteral("GetSessionByPID"));
  // logind expects an unsigned 32-bit process id, and D-Bus matches argument types strictly, so
  // the signed pid_t is cast.
  byProcess << static_cast<uint>(getpid());
  lookups.push_back(byProcess);
  lookups.push_back(getSession(QStringLiteral("auto")));
  FindSession(std::move(lookups));
}

// Each failed look-up calls this again with the remaining ones. When none is left no watcher is
// created and the callback is never called.
void SessionLockWatcher::FindSession(std::vector<QDBusMessage> lookups) {
  if (lookups.empty()) return;
  // Copied, because the erase below would invalidate a reference to the first element.
  const QDBusMessage lookup = lookups.front();
  lookups.erase(lookups.begin());
  // This class is not a QObject, so its member stands in as the context that cancels the call on
  // destruction.
  CallAsync(bus_, lookup, &context_, [this, rest = std::move(lookups)](const QDBusMessage& reply) {
    const QString session =
        reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
            ? reply.arguments().first().value<QDBusObjectPath>().path()
            : QString();
    // An error, an empty reply and a value that is not an object path all give an empty path here
    // and lead to the next look-up.
    if (session.isEmpty()) {
      FindSession(rest);
      return;
    }
    locked_ = std::make_unique<BusPropertyWatcher>(bus_, kLogindService, session,
                                                   QStringLiteral("org.freedesktop.login1.Session"),
                                                   QStringLiteral("LockedHint"), changed_);
  });
}

SessionLockWatcher::~SessionLockWatcher() = default;

// The caller owns the watcher, and reports stop when it is destroyed.
std::unique_ptr<BusPropertyWatcher> WatchBatteryPower(const QDBusConnection& bus,
                                                      std::function<void(bool)> changed) {
  return std::make_unique<BusPropertyWatcher>(
      bus, QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower"),
      QStringLiteral("org.freedesktop.UPower"), QStringLiteral("OnBattery"), std::move(changed));
}

}  // namespace gd
