/*
 * Sends one asynchronous D-Bus call to the file manager and reports failure through a callback.
 * Without a session bus the callback runs before the function returns; otherwise it runs from the
 * event loop when an error reply arrives, and a successful call never invokes it.
 */
#include "desktop/icons/FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QUrl>

namespace gd {

void ShowItemProperties(const std::vector<std::filesystem::path>& items,
                        std::function<void(std::string)> failed) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    failed("no file manager can show the properties: there is no session bus");
    return;
  }
  QStringList uris;
  for (const auto& item : items)
    uris << QUrl::fromLocalFile(QString::fromStdString(item.string())).toString();
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"),
      QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
  call << uris << QString();
  // The watcher has no parent, so the finished handler must free it.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                   [failed = std::move(failed)](QDBusPendingCallWatcher* w) {
                     const QDBusPendingReply<> reply = *w;
                     if (reply.isError())
                       failed("the file manager cannot show the properties: " +
                              reply.error().message().toStdString());
                     // Deletion is deferred because the watcher is still emitting the signal that
                     // runs this handler.
                     w->deleteLater();
                   });
}

}  // namespace gd
