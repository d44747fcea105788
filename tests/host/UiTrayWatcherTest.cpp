// A D-Bus tray that starts after the icon, or restarts with its panel, is
// noticed: on a private message bus, a stand-in panel registers the tray
// service, quits and registers it again.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <chrono>
#include <string>
#include <thread>

#include "host/TrayWatcher.h"
#include "tests/support/PrivateBus.h"

namespace gd {
namespace {

bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(TrayWatcherTest, ATrayServiceThatStartsOrRestartsIsNoticedEachTime) {
  PrivateBus bus;
  if (bus.Address().empty()) GTEST_SKIP() << "no dbus-daemon to run a private bus";
  const QString address = QString::fromStdString(bus.Address());
  QDBusConnection player = QDBusConnection::connectToBus(address, "gd-tray-watcher-player");
  ASSERT_TRUE(player.isConnected());
  int appeared = 0;
  TrayWatcher watcher(player, [&] { ++appeared; });

  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    // A panel starts (or starts again) and registers the tray service.
    const QString name = QString("gd-tray-watcher-panel-%1").arg(start);
    {
      QDBusConnection panel = QDBusConnection::connectToBus(address, name);
      ASSERT_TRUE(panel.registerService(kTrayWatcherService));
      EXPECT_TRUE(WaitFor([&] { return appeared == start; }));
    }
    // It ends: the service goes with its connection.
    QDBusConnection::disconnectFromBus(name);
    EXPECT_TRUE(WaitFor([&] {
      return !player.interface()
                  ->isServiceRegistered(QString::fromLatin1(kTrayWatcherService))
                  .value();
    }));
  }
  EXPECT_EQ(appeared, 2);
  QDBusConnection::disconnectFromBus("gd-tray-watcher-player");
}

TEST(TrayWatcherTest, WithoutABusNothingIsWatched) {
  int appeared = 0;
  TrayWatcher watcher(QDBusConnection("gd-tray-watcher-none"), [&] { ++appeared; });
  QCoreApplication::processEvents();
  EXPECT_EQ(appeared, 0);
}

}  // namespace
}  // namespace gd
