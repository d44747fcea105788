// The player pauses by itself, on a private X server and private message
// buses: under another client's fullscreen window, under maximized windows
// when that rule is on, while the screensaver or the session lock is on, and
// on battery power; it plays again when the condition ends. What it draws is
// counted with its own --stats, which also says when it pauses and plays.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <thread>

#include "tests/host/PlayerFixture.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/XScreen.h"

// Xlib's macros come after the test framework and Qt.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace gd::test {
namespace {

constexpr uint32_t kDesktopColour = 0xFF00FF;

constexpr const char* kCoveredLine = "glimmerdeck: paused: windows cover the screen";
constexpr const char* kLockedLine = "glimmerdeck: paused: the screen is locked";
constexpr const char* kBatteryLine = "glimmerdeck: paused: the computer runs on battery";
constexpr const char* kPlayingLine = "glimmerdeck: playing again";

// Waits for `condition`, answering the stand-in services' calls meanwhile
// (the suite's own, in place of the fixture's plain one).
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

size_t Count(const std::string& text, const std::string& line) {
  size_t count = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
  return count;
}

// The periodic --stats figures: frames and wakeups per second of each stretch.
struct StatsLine {
  long frames = 0;
  double wakeupsPerSecond = 0;
};
std::vector<StatsLine> PeriodicStats(const std::string& output) {
  static const std::regex line(
      R"(glimmerdeck stats \(last \d+ s\): (\d+) frames, [^\n]*?([0-9.]+) wakeups/s)");
  std::vector<StatsLine> lines;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line);
       it != std::sregex_iterator(); ++it) {
    lines.push_back(StatsLine{std::stol((*it)[1]), std::stod((*it)[2])});
  }
  return lines;
}

// A stand-in service object: properties answered through the standard
// properties interface, and methods answered from a table.
class FakeObject final : public QDBusVirtualObject {
 public:
  std::map<QString, QVariantMap> properties;  // by interface
  std::map<QString, std::function<QVariant(const QVariantList&)>>
      methods;  // by member, given the arguments

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() == "org.freedesktop.DBus.Properties" && message.member() == "Get") {
      const QVariantMap& values = properties[message.arguments().value(0).toString()];
      const QString name = message.arguments().value(1).toString();
      if (!values.contains(name)) return false;
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(values[name]))));
      return true;
    }
    if (const auto method = methods.find(message.member()); method != methods.end()) {
      // A method that answers nothing fails, as a service refusing the call.
      const QVariant answer = method->second(message.arguments());
      connection.send(answer.isValid() ? message.createReply(answer)
                                       : message.createErrorReply(QDBusError::Failed, "refused"));
      return true;
    }
    return false;
  }
};

class PlayerPauseTest : public PlayerFixture {
 protected:
  PlayerPauseTest() : PlayerFixture("pause") {}

  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "player_pause_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }

  void SetUp() override {
    PlayerFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    sessionBus_ = std::make_unique<PrivateBus>();
    systemBus_ = std::make_unique<PrivateBus>();
    if (sessionBus_->Address().empty() || systemBus_->Address().empty()) {
      GTEST_SKIP() << "no dbus-daemon to run private buses";
    }
    // The player started from here talks to these buses only.
    for (const auto& [variable, address] :
         {std::pair{"DBUS_SESSION_BUS_ADDRESS", sessionBus_->Address()},
          std::pair{"DBUS_SYSTEM_BUS_ADDRESS", systemBus_->Address()}}) {
      const char* previous = std::getenv(variable);
      savedEnvironment_.emplace_back(
          variable, previous ? std::optional<std::string>(previous) : std::nullopt);
      setenv(variable, address.c_str(), 1);
    }
    WriteSettings("");
    CreateStandInDesktop(display_, 0, 0, kScreenWidth, kScreenHeight, kDesktopColour);
  }

  void TearDown() override {
    players_.clear();
    for (const char* name : {"gd-pause-session", "gd-pause-system"})
      QDBusConnection::disconnectFromBus(name);
    objects_.clear();
    for (const auto& [variable, value] : savedEnvironment_) {
      if (value) {
        setenv(variable, value->c_str(), 1);
      } else {
        unsetenv(variable);
      }
    }
    PlayerFixture::TearDown();
  }

  // The settings file: no dialog at start, and `more` (JSON members) besides.
  void WriteSettings(const std::string& more) {
    PlayerFixture::WriteSettings("{\"Show dialog\": 0" + more + "}");
  }

  PlayerProcess& Start() { return PlayerFixture::Start({"--stats"}); }

  bool WaitForScene() {
    return WaitUntil(
        [&] { return ReadScreen(display_, 0, 0, 320, 240).ShareUnlike(kDesktopColour) > 0.9; },
        kStartTime);
  }

  // The first wait after a start allows for the start itself (`kStartTime`).
  bool WaitForLine(PlayerProcess& player, const char* line, size_t count,
                   std::chrono::milliseconds within = kWaitTime) {
    return WaitUntil([&] { return Count(player.Output(), line) >= count || !player.Running(); }, within) &&
           Count(player.Output(), line) >= count;
  }

  // Waits for `count` more periodic figures and answers the last.
  StatsLine NextStats(PlayerProcess& player, size_t count = 1) {
    const size_t before = PeriodicStats(player.Output()).size();
    EXPECT_TRUE(WaitUntil(
        [&] {
          return PeriodicStats(player.Output()).size() >= before + count || !player.Running();
        },
        kWaitTime))
        << player.Output();
    const auto lines = PeriodicStats(player.Output());
    return lines.empty() ? StatsLine{} : lines.back();
  }

  void Quit(PlayerProcess& player) {
    EXPECT_EQ(Command({"--quit"}), 0);
    EXPECT_EQ(player.Wait(kWaitTime), 0) << player.Output();
  }

  // A window of this client as a window manager would leave it: listed in
  // _NET_CLIENT_LIST after what is there, with the given states, mapped.
  Window ManageWindow(int x, int y, int width, int height, std::vector<const char*> states) {
    const Window root = DefaultRootWindow(display_);
    const Window window = XCreateSimpleWindow(display_, root, x, y, width, height, 0, 0, 0x00FF00);
    WriteAtoms(window, "_NET_WM_STATE", states);
    std::vector<unsigned long> clients = ListOf(root, "_NET_CLIENT_LIST", XA_WINDOW);
    clients.push_back(window);
    XChangeProperty(display_, root, XInternAtom(display_, "_NET_CLIENT_LIST", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(clients.data()),
                    static_cast<int>(clients.size()));
    XMapRaised(display_, window);
    XSync(display_, False);
    return window;
  }
  void WriteAtoms(Window window, const char* property, const std::vector<const char*>& names) {
    std::vector<Atom> atoms;
    for (const char* name : names) atoms.push_back(XInternAtom(display_, name, False));
    XChangeProperty(display_, window, XInternAtom(display_, property, False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));
    XSync(display_, False);
  }
  std::vector<unsigned long> ListOf(Window window, const char* property, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, property, False), 0, 1024, False,
                           type, &actual, &format, &count, &remaining, &data) == Success &&
        data && format == 32) {
      const auto* values = reinterpret_cast<const unsigned long*>(data);
      items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
  }

  // Registers `service` with an object at `path` on one of the private buses.
  FakeObject& Serve(const char* connectionName, const std::string& address, const QString& service,
                    const QString& path) {
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromStdString(address), connectionName);
    EXPECT_TRUE(bus.isConnected());
    objects_.push_back(std::make_unique<FakeObject>());
    EXPECT_TRUE(bus.registerVirtualObject(path, objects_.back().get()));
    EXPECT_TRUE(bus.registerService(service));
    return *objects_.back();
  }
  static void Emit(const char* connectionName, const QString& path, const QString& interface,
                   const QString& name, const QVariantList& arguments) {
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
    signal.setArguments(arguments);
    EXPECT_TRUE(QDBusConnection(connectionName).send(signal));
  }
  // A property change as the standard PropertiesChanged signal tells it.
  void ChangeProperty(const char* connectionName, FakeObject& object, const QString& path,
                      const QString& interface, const QString& name, bool value) {
    object.properties[interface][name] = value;
    Emit(connectionName, path, "org.freedesktop.DBus.Properties", "PropertiesChanged",
         {interface, QVariantMap{{name, value}}, QStringList{}});
  }

  std::unique_ptr<PrivateBus> sessionBus_, systemBus_;
  std::vector<std::pair<const char*, std::optional<std::string>>> savedEnvironment_;
  std::vector<std::unique_ptr<FakeObject>> objects_;
};

TEST_F(PlayerPauseTest, AnotherClientsFullscreenWindowPausesThePlayerUntilItIsUnmapped) {
  PlayerProcess& player = Start();  // the carried scene, which moves
  ASSERT_TRUE(WaitForScene()) << player.Output();
  EXPECT_EQ(Count(player.Output(), "glimmerdeck: paused"), 0u) << player.Output();

  const Window fullscreen =
      ManageWindow(0, 0, kScreenWidth, kScreenHeight, {"_NET_WM_STATE_FULLSCREEN"});
  ASSERT_TRUE(WaitForLine(player, kCoveredLine, 1)) << player.Output();
  // A whole stretch of figures while covered: nothing drawn, hardly awake.
  const StatsLine covered = NextStats(player, 2);
  EXPECT_EQ(covered.frames, 0) << player.Output();
  EXPECT_LE(covered.wakeupsPerSecond, 1.0) << player.Output();

  XUnmapWindow(display_, fullscreen);
  XSync(display_, False);
  ASSERT_TRUE(WaitForLine(player, kPlayingLine, 1)) << player.Output();
  EXPECT_GT(NextStats(player, 2).frames, 0) << player.Output();
  Quit(player);
}

TEST_F(PlayerPauseTest, MaximizedWindowsPauseThePlayerOnlyWhenThatRuleIsOn) {
  // Two maximized windows that together fill the screen (no panels here).
  std::vector<Window> windows;
  for (int half = 0; half < 2; ++half) {
    windows.push_back(
        ManageWindow(0, half * kScreenHeight / 2, kScreenWidth, kScreenHeight / 2,
                     {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}));
  }
  {
    PlayerProcess& player = Start();  // the rule is off by default
    // It plays on: a stretch of figures with frames, and no pause said.
    ASSERT_TRUE(WaitUntil([&] { return !PeriodicStats(player.Output()).empty(); }, kStartTime))
        << player.Output();
    EXPECT_GT(NextStats(player).frames, 0) << player.Output();
    EXPECT_EQ(Count(player.Output(), "glimmerdeck: paused"), 0u) << player.Output();
    Quit(player);
  }
  WriteSettings(R"(, "Pause maximized": 1)");
  PlayerProcess& player = Start();
  ASSERT_TRUE(WaitForLine(player, kCoveredLine, 1, kStartTime)) << player.Output();
  // One of them no longer maximized: the other alone leaves half the screen.
  WriteAtoms(windows[1], "_NET_WM_STATE", {});
  ASSERT_TRUE(WaitForLine(player, kPlayingLine, 1)) << player.Output();
  ASSERT_TRUE(WaitForScene()) << player.Output();
  Quit(player);
}

TEST_F(PlayerPauseTest, TheScreensaverTheSessionLockAndBatteryPowerPauseAndResumeThePlayer) {
  WriteSettings(R"(, "Pause on battery": 1)");
  const QString screenSaverPath = "/org/freedesktop/ScreenSaver";
  const QString sessionPath = "/org/freedesktop/login1/session/c1";
  const QString upowerPath = "/org/freedesktop/UPower";
  const QString sessionInterface = "org.freedesktop.login1.Session";
  const QString upowerInterface = "org.freedesktop.UPower";
  bool screenSaverActive = false;
  FakeObject& screenSaver = Serve("gd-pause-session", sessionBus_->Address(),
                                  "org.freedesktop.ScreenSaver", screenSaverPath);
  screenSaver.methods["GetActive"] = [&](const QVariantList&) {
    return QVariant(screenSaverActive);
  };
  FakeObject& manager = Serve("gd-pause-system", systemBus_->Address(), "org.freedesktop.login1",
                              "/org/freedesktop/login1");
  // The player is in no session logind knows by id or process (as when a
  // service started it): it finds the user's session all the same.
  manager.methods["GetSessionByPID"] = [](const QVariantList&) { return QVariant(); };
  manager.methods["GetSession"] = [&](const QVariantList& arguments) {
    return arguments.value(0).toString() == "auto"
               ? QVariant::fromValue(QDBusObjectPath(sessionPath))
               : QVariant();
  };
  FakeObject& session = *objects_.emplace_back(std::make_unique<FakeObject>());
  session.properties[sessionInterface]["LockedHint"] = false;
  ASSERT_TRUE(QDBusConnection("gd-pause-system").registerVirtualObject(sessionPath, &session));
  FakeObject& upower =
      Serve("gd-pause-system", systemBus_->Address(), "org.freedesktop.UPower", upowerPath);
  upower.properties[upowerInterface]["OnBattery"] = false;

  PlayerProcess& player = Start();
  ASSERT_TRUE(WaitForScene()) << player.Output();
  // Once the player has asked every service what holds now, nothing pauses it.
  ASSERT_TRUE(WaitUntil([&] { return !PeriodicStats(player.Output()).empty(); }, kStartTime))
      << player.Output();
  EXPECT_EQ(Count(player.Output(), "glimmerdeck: paused"), 0u) << player.Output();

  size_t resumes = 0;
  struct Step {
    const char* name;
    std::function<void(bool)> set;
    const char* pausedLine;
  };
  const Step steps[] = {
      {"screensaver",
       [&](bool on) {
         screenSaverActive = on;
         Emit("gd-pause-session", screenSaverPath, "org.freedesktop.ScreenSaver", "ActiveChanged",
              {on});
       },
       kLockedLine},
      {"session lock",
       [&](bool on) {
         ChangeProperty("gd-pause-system", session, sessionPath, sessionInterface, "LockedHint",
                        on);
       },
       kLockedLine},
      {"battery",
       [&](bool on) {
         ChangeProperty("gd-pause-system", upower, upowerPath, upowerInterface, "OnBattery", on);
       },
       kBatteryLine},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const size_t pausedBefore = Count(player.Output(), step.pausedLine);
    step.set(true);
    ASSERT_TRUE(WaitForLine(player, step.pausedLine, pausedBefore + 1)) << player.Output();
    step.set(false);
    ASSERT_TRUE(WaitForLine(player, kPlayingLine, ++resumes)) << player.Output();
  }
  // A resume sent from outside does not undo a rule's pause, and a rule
  // ending does not undo the user's pause.
  steps[2].set(true);
  ASSERT_TRUE(WaitForLine(player, kBatteryLine, 2)) << player.Output();
  ASSERT_EQ(Command({"--resume"}), 0);
  ASSERT_EQ(Command({"--pause"}), 0);
  const auto windows = WindowsOfClass(display_, "QMWManager");
  ASSERT_EQ(windows.size(), 1u);
  ASSERT_TRUE(WaitUntil([&] { return !GeometryOf(display_, windows[0]).mapped; }, kWaitTime));
  steps[2].set(false);
  ASSERT_TRUE(WaitForLine(player, "glimmerdeck: still paused by --pause", 1)) << player.Output();
  EXPECT_EQ(Count(player.Output(), kPlayingLine), resumes) << player.Output();
  EXPECT_EQ(NextStats(player, 2).frames, 0) << player.Output();
  ASSERT_EQ(Command({"--resume"}), 0);
  EXPECT_TRUE(WaitForScene()) << player.Output();
  Quit(player);
}

}  // namespace
}  // namespace gd::test
