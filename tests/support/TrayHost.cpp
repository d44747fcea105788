// A tray of our own for the Wayland tests: the StatusNotifierWatcher service
// on the session bus (with a host registered), as a panel offers it, and a
// user who clicks the tray menu. Each line read on standard input is the
// label of a menu item (mnemonic marks left out) to click in the menu of the
// item registered last, as soon as one has registered; "clicked LABEL" is
// printed once the click was sent.

#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Offers the watcher service on the session bus and remembers the sender of the latest item
// registration. Registrations and input lines both lead to ClickWaiting, which acts once there is
// an item and a wanted label, so the two may come in either order. A click looks up the label's id
// in the item's menu and then sends the menu event. It all runs on one event loop, and standard
// output is flushed after each line so that a process reading it through a pipe does not wait.
constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

class Watcher final : public QDBusVirtualObject {
 public:
  // This text merely describes the interface to callers that ask. Calls are told apart by hand in
  // handleMessage, so a member added here needs a branch there.
  QString introspect(const QString&) const override {
    return R"(<interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface>)";
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString member = message.member();
    if (member == "RegisterStatusNotifierItem" || member == "RegisterStatusNotifierHost") {
      if (member == "RegisterStatusNotifierItem") {
        // Keeps the caller's bus name, not the argument it passed; menu calls are later addressed
        // to that name.
        item_ = message.service();
        // The reply goes out before ClickWaiting, which makes blocking calls back to the same
        // item: an item still waiting for this reply might not answer them.
        connection.send(message.createReply());
        ClickWaiting();
        return true;
      }
      connection.send(message.createReply());
      return true;
    }
    if (message.interface() == "org.freedesktop.DBus.Properties" && (member == "Get" || member == "GetAll")) {
      const QVariantMap properties{
          {"RegisteredStatusNotifierItems", item_.isEmpty() ? QStringList{} : QStringList{item_}},
          {"IsStatusNotifierHostRegistered", true},
          {"ProtocolVersion", 0}};
      if (member == "GetAll") {
        connection.send(message.createReply(QVariant::fromValue(properties)));
      } else {
        // The arguments of Get are the interface and then the property, hence index 1.
        const QString name = message.arguments().value(1).toString();
        // Get returns a single variant, so the value is wrapped once more; GetAll returns the map
        // itself.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(properties.value(name)))));
      }
      return true;
    }
    return false;
  }

  void Want(const QString& label) {
    waiting_.append(label);
    ClickWaiting();
  }

 private:
  // The menu item's id by its label: Qt numbers its menu items from 1.
  int FindItem(const QString& label) const {
    QList<int> ids;
    // Asks for a fixed range of ids in one call instead of walking the menu's tree; an item
    // numbered above 400 is not found.
    for (int id = 1; id <= 400; ++id) ids.append(id);
    QDBusMessage call =
        QDBusMessage::createMethodCall(item_, "/MenuBar", "com.canonical.dbusmenu", "GetGroupProperties");
    call << QVariant::fromValue(ids) << QStringList{"label"};
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    // 0 stands for "not found": in the dbusmenu protocol it is the id of the menu's root, so no
    // item has it.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
    const QDBusArgument items = reply.arguments().first().value<QDBusArgument>();
    items.beginArray();
    int found = 0;
    while (!items.atEnd()) {
      int id = 0;
      QVariantMap properties;
      items.beginStructure();
      items >> id >> properties;
      items.endStructure();
      QString text = properties.value("label").toString();
      // "_Quit" and "&Quit" both match the wanted "Quit". If several items share a label, the last
      // one in the reply wins.
      text.remove('_').remove('&');
      if (text == label) found = id;
    }
    items.endArray();
    return found;
  }

  void ClickWaiting() {
    while (!item_.isEmpty() && !waiting_.isEmpty()) {
      // The label leaves the queue before the lookup, so one without a matching item is reported
      // once and not tried again.
      const QString label = waiting_.takeFirst();
      const int id = FindItem(label);
      if (id == 0) {
        std::printf("no item %s\n", qPrintable(label));
      } else {
        QDBusMessage event = QDBusMessage::createMethodCall(item_, "/MenuBar", "com.canonical.dbusmenu", "Event");
        // Event takes the id, the event's name, a variant of data and an unsigned timestamp; the u
        // suffix gives the last one the right D-Bus type.
        event << id << QString("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
        QDBusConnection::sessionBus().call(event);
        std::printf("clicked %s\n", qPrintable(label));
      }
      std::fflush(stdout);
    }
  }

  QString item_;
  QStringList waiting_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  Watcher watcher;
  // The object is registered before the name, so a client that sees the name appear finds the
  // object already there.
  if (!bus.registerVirtualObject("/StatusNotifierWatcher", &watcher) || !bus.registerService(kWatcher)) {
    std::fprintf(stderr, "tray_host: cannot offer %s on the session bus\n", kWatcher);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[512];
    const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
    // End of input, or a read error, ends the tray.
    if (count <= 0) {
      app.quit();
      return;
    }
    // Holds an unfinished line between reads: "Qu" followed by "it\nPlay\n" gives the labels
    // "Quit" and "Play".
    static std::string pending;
    pending.append(buffer, static_cast<size_t>(count));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      watcher.Want(QString::fromStdString(pending.substr(0, end)));
    }
  });
  return app.exec();
}
