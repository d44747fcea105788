// The glimmerdeck executable on a private X server, watched from outside as
// a user's session would see it: where its window goes, what reaches the
// screen, and how it answers other players and the pause, resume and quit
// commands.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "tests/host/PlayerFixture.h"
#include "tests/support/XEmbedTray.h"
#include "tests/support/XScreen.h"

// Xlib's macros come after the test framework.
#include <X11/Xlib.h>

#include "tests/desktop/MonitorFixture.h"

namespace gd::test {
namespace {

constexpr uint32_t kDesktopColour = 0xFF00FF;  // the stand-in desktop's own background
constexpr const char* kPlayerClass = "QMWManager";
constexpr const char* kPreviewClass = "QMWPreview";

// The arguments that play a document, as a user types them.
std::vector<std::string> DocumentArguments(const std::filesystem::path& file) {
  return {"--document", file.string()};
}

// The arguments the desktop entry's Exec line gives the player for a
// double-clicked file, expanded as a file manager does (%f is the file).
std::vector<std::string> DesktopEntryArguments(const std::filesystem::path& file) {
  std::ifstream in(GD_DESKTOP_ENTRY);
  std::string line;
  bool inMainGroup = false;
  while (std::getline(in, line)) {
    if (line.starts_with('[')) inMainGroup = line == "[Desktop Entry]";
    if (!inMainGroup || !line.starts_with("Exec=")) continue;
    std::istringstream words(line.substr(5));
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) arguments.push_back(word == "%f" ? file.string() : word);
    if (!arguments.empty()) arguments.erase(arguments.begin());  // the program
    return arguments;
  }
  ADD_FAILURE() << "no Exec line in " << GD_DESKTOP_ENTRY;
  return {};
}

// A short tone as a WAV file: 8 kHz, 16-bit mono.
void WriteTone(const std::filesystem::path& path) {
  const uint32_t samples = 4000, bytes = samples * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  u32(36 + bytes);
  out << "WAVEfmt ";
  u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
  out << "data";
  u32(bytes);
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>(i % 16 < 8 ? 8000 : -8000));
}

class PlayerEndToEndTest : public PlayerFixture {
 protected:
  PlayerEndToEndTest() : PlayerFixture("player") {}

  std::vector<XId> Players() { return WindowsOfClass(display_, kPlayerClass); }

  // Waits for exactly one window of `className` (a desktop player's by
  // default) and returns it.
  XId WaitForPlayerWindow(PlayerProcess& player, const char* className = kPlayerClass) {
    XId window = 0;
    WaitUntil(
        [&] {
          const auto players = WindowsOfClass(display_, className);
          window = players.size() == 1 ? players[0] : 0;
          return window != 0 || !player.Running();
        },
        kStartTime);
    return window;
  }

  // Waits until the one desktop player window sits in `parent`; answers it.
  XId WaitForPlayerIn(XId parent) {
    XId window = 0;
    WaitUntil(
        [&] {
          const auto players = Players();
          window = players.size() == 1 && ParentOf(display_, players[0]) == parent ? players[0] : 0;
          return window != 0 && GeometryOf(display_, window).mapped;
        },
        kWaitTime);
    return window;
  }

  // The desktop's own icons (home and trash, shown by default) switched off.
  void WithoutOwnIcons() { WriteSettings(R"({"Desktop home": 0, "Desktop trash": 0})"); }

  // A desktop folder holding notes.txt, and a stand-in for the user's opener
  // that notes what it was asked to open in the file answered. The desktop's
  // own icons stay off unless `ownIcons`, so that notes.txt takes the first cell.
  std::filesystem::path DesktopNotesAndOpener(bool ownIcons = false) {
    if (!ownIcons) WithoutOwnIcons();
    const auto desktop = environment_.home / "Desktop";
    std::filesystem::create_directories(desktop);
    std::ofstream(desktop / "notes.txt") << "hello";
    const auto programs = root_ / "programs";
    const auto opened = root_ / "opened.txt";
    std::filesystem::create_directories(programs);
    std::ofstream(programs / "xdg-open") << "#!/bin/sh\necho \"$@\" > '" << opened.string() << "'\n";
    chmod((programs / "xdg-open").c_str(), 0755);
    environment_.programs = programs;
    return opened;
  }

  // Closes a top-level window as a user would, with its close button.
  void CloseWindow(XId window) {
    SendClientMessage(display_, window, "WM_PROTOCOLS",
                      static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False)));
  }

  // Without a tray to put its icon in, the player shows its settings dialog
  // at start so it can still be reached. Closes it as a user would (the
  // dialog only hides) and answers whether it was there.
  bool CloseSettingsDialog(PlayerProcess& player) {
    const XId dialog = WaitForSettingsDialog(player);
    if (dialog == 0) {
      ADD_FAILURE() << "no settings dialog; the player's threads:\n" << player.Stacks();
      return false;
    }
    Screenshot("player-starting-with-its-dialog.png");
    CloseWindow(dialog);
    return WaitUntil([&] { return !GeometryOf(display_, dialog).mapped; }, kWaitTime);
  }

  // The player's settings dialog once it shows; 0 when it does not.

  XId WaitForSettingsDialog(PlayerProcess& player, std::chrono::milliseconds timeout = kStartTime) {
    XId dialog = 0;
    WaitUntil(
        [&] {
          // A top-level window of the player's interface (its tray icon, when
          // docked, sits in the tray).
          for (const XId window : WindowsOfClass(display_, "glimmerdeck")) {
            if (GeometryOf(display_, window).mapped && ParentOf(display_, window) == DefaultRootWindow(display_)) {
              dialog = window;
            }
          }
          return dialog != 0 || !player.Running();
        },
        timeout);
    return dialog;
  }

  // Waits until most of the rectangle shows the scene: neither black (the
  // first frames fade in from black) nor the desktop's own colour.
  bool WaitForScene(int x, int y, int width, int height, std::chrono::milliseconds timeout = kStartTime) {
    return WaitUntil([&] { return ReadScreen(display_, x, y, width, height).ShareUnlike(kDesktopColour) > 0.9; },
                     timeout);
  }

  // Whether the rectangle changes within a few seconds (the camera pans, the slides fade).
  bool SceneMoves(int x, int y, int width, int height) {
    const ScreenPixels before = ReadScreen(display_, x, y, width, height);
    return WaitUntil([&] { return ReadScreen(display_, x, y, width, height).ShareChangedFrom(before) > 0.05; },
                     kWaitTime);
  }

  // The time the rectangle takes to show `count` new frames after the next
  // one; none when it stops changing. The screen is read far more often than
  // the player draws, so every frame is seen.
  std::optional<std::chrono::duration<double>> TimeForFrames(int x, int y, int width, int height, int count) {
    ScreenPixels last = ReadScreen(display_, x, y, width, height);
    const auto nextFrame = [&] {
      return WaitUntil(
          [&] {
            ScreenPixels now = ReadScreen(display_, x, y, width, height);
            if (now.ShareChangedFrom(last) == 0.0) return false;
            last = std::move(now);
            return true;
          },
          kWaitTime, 5ms);
    };
    if (!nextFrame()) return std::nullopt;
    const auto first = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      if (!nextFrame()) return std::nullopt;
    }
    return std::chrono::steady_clock::now() - first;
  }

  // Ends the player with --quit and checks it leaves nothing behind.
  void QuitAndCheckClean(PlayerProcess& player) {
    ASSERT_EQ(Command({"--quit"}), 0);
    EXPECT_EQ(player.Wait(30s), 0) << player.Output();
    EXPECT_TRUE(Players().empty());
    EXPECT_TRUE(LeftInTemporary().empty())
        << "left in the temporary directory: " << testing::PrintToString(LeftInTemporary());
  }
  // The player's own entries in the temporary directory; the sound system
  // may keep its runtime directory ("pulse") there, as it does in every session.
  std::vector<std::string> LeftInTemporary() const {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(environment_.temporary)) {
      const std::string name = entry.path().filename().string();
      if (name.find("glimmerdeck") != std::string::npos || name.find("tone") != std::string::npos) {
        left.push_back(name);
      }
    }
    return left;
  }
  // Composes root/scene.kvr: one slide and a tone it carries, whose stored
  // path leads nowhere, so the carried bytes are written aside to play.
  bool ComposeToneScene() {
    WriteTone(root_ / "tone.wav");
    std::ofstream(root_ / "scene.json")
        << R"({"slides": [{"name": "Lake", "layer": {"picture": {"library": "brindle.dll", "id": 5}}}],
               "tracks": [{"name": "Tone", "file": "tone.wav"}]})";
    const bool composed =
        Command({"compose", (root_ / "scene.json").string(), "-o", (root_ / "scene.kvr").string()}) == 0;
    std::filesystem::remove(root_ / "tone.wav");
    return composed;
  }
  // Whether a carried track has been written aside.
  bool TrackWritten() const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(environment_.temporary)) {
      if (entry.path().filename() == "tone.wav") return true;
    }
    return false;
  }

  // Starts the player on a damaged document, named by the arguments
  // `argumentsFor` gives, and waits for its message box.
  XId StartDamaged(PlayerProcess*& player,
                   std::vector<std::string> (*argumentsFor)(const std::filesystem::path&) = DocumentArguments) {
    const auto damaged = root_ / "damaged.kvr";
    std::ofstream(damaged, std::ios::binary) << "KVR v 4.0.0 and then nothing that reads";
    player = &Start(argumentsFor(damaged));
    XId box = 0;
    WaitUntil(
        [&] {
          for (const XId window : ChildrenOf(display_, DefaultRootWindow(display_))) {
            if (NameOf(display_, window) == "Glimmerdeck Manager" && GeometryOf(display_, window).mapped) {
              box = window;
            }
          }
          return box != 0 || !player->Running();
        },
        kStartTime);
    return box;
  }
};

TEST_F(PlayerEndToEndTest, OnTheBareRootItIsADesktopWindowCoveringTheScreen) {
  PlayerProcess& player = Start();
  const XId window = WaitForPlayerWindow(player);
  ASSERT_NE(window, 0u) << player.Output();
  ASSERT_TRUE(CloseSettingsDialog(player)) << player.Output();
  EXPECT_EQ(ParentOf(display_, window), DefaultRootWindow(display_));
  EXPECT_EQ(NameOf(display_, window), "QMWManager");
  const Geometry geometry = GeometryOf(display_, window);
  EXPECT_EQ(geometry.width, kScreenWidth);
  EXPECT_EQ(geometry.height, kScreenHeight);
  EXPECT_EQ(AtomListOf(display_, window, "_NET_WM_WINDOW_TYPE"),
            std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DESKTOP"});
  const auto state = AtomListOf(display_, window, "_NET_WM_STATE");
  for (const char* expected : {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                               "_NET_WM_STATE_SKIP_PAGER"}) {
    EXPECT_NE(std::find(state.begin(), state.end(), expected), state.end()) << expected;
  }

  ASSERT_TRUE(WaitForScene(0, 0, kScreenWidth, kScreenHeight)) << player.Output();
  EXPECT_TRUE(SceneMoves(0, 0, kScreenWidth, kScreenHeight));
  // Below every other top-level window.
  XId other = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 10, 10, 50, 50, 0, 0, 0);
  XMapWindow(display_, other);
  XLowerWindow(display_, other);
  XSync(display_, False);
  EXPECT_TRUE(WaitUntil([&] { return ChildrenOf(display_, DefaultRootWindow(display_)).front() == window; }, kWaitTime));
  Screenshot("player-on-root.png");
  QuitAndCheckClean(player);
}

TEST_F(PlayerEndToEndTest, OnADesktopWindowItIsItsTopChildAndFollowsItsSize) {
  const XId desktop = CreateStandInDesktop(display_, 20, 30, 400, 300, kDesktopColour);
  PlayerProcess& player = Start();
  const XId window = WaitForPlayerWindow(player);
  ASSERT_NE(window, 0u) << player.Output();
  ASSERT_TRUE(CloseSettingsDialog(player)) << player.Output();
  EXPECT_EQ(ParentOf(display_, window), desktop);
  Geometry geometry = GeometryOf(display_, window);
  EXPECT_EQ(geometry.x, 0);
  EXPECT_EQ(geometry.y, 0);
  EXPECT_EQ(geometry.width, 400);
  EXPECT_EQ(geometry.height, 300);
  ASSERT_TRUE(WaitForScene(20, 30, 400, 300)) << player.Output();
  EXPECT_TRUE(SceneMoves(20, 30, 400, 300));
  // Nothing of the scene outside the desktop window.
  EXPECT_EQ(ReadScreen(display_, 430, 30, 100, 100).ShareUnlike(kDesktopColour), 0.0);

  // Another child put above it is passed again on a later frame.
  const XId sibling = XCreateSimpleWindow(display_, desktop, 0, 0, 100, 100, 0, 0, 0x00FF00);
  XMapRaised(display_, sibling);
  XSync(display_, False);
  EXPECT_TRUE(WaitUntil([&] { return ChildrenOf(display_, desktop).back() == window; }, kWaitTime));

  // The desktop grows (a new resolution): the window and the scene follow.
  XResizeWindow(display_, desktop, 560, 420);
  XSync(display_, False);
  EXPECT_TRUE(WaitUntil(
      [&] {
        geometry = GeometryOf(display_, window);
        return geometry.width == 560 && geometry.height == 420;
      },
      kWaitTime));
  // The new area is drawn: the device was reset with the larger back buffer.
  EXPECT_TRUE(WaitForScene(20 + 420, 30 + 320, 130, 90, kWaitTime)) << player.Output();
  Screenshot("player-on-desktop-window.png");
  QuitAndCheckClean(player);
}

TEST_F(PlayerEndToEndTest, PausesNestAndEachNeedsItsResume) {
  CreateStandInDesktop(display_, 0, 0, 320, 240, kDesktopColour);
  PlayerProcess& player = Start();
  const XId window = WaitForPlayerWindow(player);
  ASSERT_NE(window, 0u) << player.Output();
  ASSERT_TRUE(CloseSettingsDialog(player)) << player.Output();
  ASSERT_TRUE(WaitForScene(0, 0, 320, 240)) << player.Output();

  ASSERT_EQ(Command({"--pause"}), 0);
  ASSERT_EQ(Command({"--pause"}), 0);
  // Hidden: the desktop's own colour shows again.
  EXPECT_TRUE(WaitUntil([&] { return !GeometryOf(display_, window).mapped; }, kWaitTime));
  EXPECT_EQ(ReadScreen(display_, 0, 0, 320, 240).ShareUnlike(kDesktopColour), 0.0);

  ASSERT_EQ(Command({"--resume"}), 0);
  // One resume for two pauses: still hidden once the player has handled it
  // (the dialog asked for after it shows only when the resume came first).
  ASSERT_EQ(Command({"--settings"}), 0);
  ASSERT_TRUE(CloseSettingsDialog(player)) << player.Output();
  EXPECT_FALSE(GeometryOf(display_, window).mapped);
  EXPECT_EQ(ReadScreen(display_, 0, 0, 320, 240).ShareUnlike(kDesktopColour), 0.0);

  ASSERT_EQ(Command({"--resume"}), 0);
  EXPECT_TRUE(WaitUntil([&] { return GeometryOf(display_, window).mapped; }, kWaitTime));
  EXPECT_TRUE(WaitForScene(0, 0, 320, 240, kWaitTime)) << player.Output();
  EXPECT_TRUE(SceneMoves(0, 0, 320, 240));
  QuitAndCheckClean(player);
}

TEST_F(PlayerEndToEndTest, ThePaceComesFromTheSleepTimeSetting) {
  // Two players one after the other, with Sleep times 10 and 16: a frame
  // every 5 × (10 × 13 + 2) = 660 ms, then every 5 × (16 × 19 + 2) = 1530 ms.
  // The time four frames take is compared as a ratio, so a slow machine
  // stretches both alike.
  CreateStandInDesktop(display_, 0, 0, 320, 240, kDesktopColour);
  std::vector<double> seconds;
  for (const int sleepTime : {10, 16}) {
    SCOPED_TRACE(sleepTime);
    WriteSettings("{\"\\\"Sleep time\\\"\": " + std::to_string(sleepTime) + "}");
    PlayerProcess& player = Start();
    ASSERT_NE(WaitForPlayerWindow(player), 0u) << player.Output();
    ASSERT_TRUE(CloseSettingsDialog(player)) << player.Output();
    ASSERT_TRUE(WaitForScene(0, 0, 320, 240)) << player.Output();
    const auto time = TimeForFrames(0, 0, 320, 240, 4);
    ASSERT_TRUE(time) << "the scene stopped changing\n" << player.Output();
    seconds.push_back(time->count());
    QuitAndCheckClean(player);
  }
  const double ratio = seconds[1] / seconds[0];
  EXPECT_GT(ratio, 1.6) << seconds[0] << " s against " << seconds[1] << " s";
  EXPECT_LT(ratio, 3.2) << seconds[0] << " s against " << seconds[1] << " s";
}

TEST_F(PlayerEndToEndTest, ASecondStartClosesTheFirst) {
  CreateStandInDesktop(display_, 0, 0, 320, 240, kDesktopColour);
  PlayerProcess& first = Start();
  const XId firstWindow = WaitForPlayerWindow(first);
  ASSERT_NE(firstWindow, 0u) << first.Output();
  ASSERT_TRUE(CloseSettingsDialog(first)) << first.Output();

  PlayerProcess& second = Start();
  EXPECT_EQ(first.Wait(kStartTime), 0) << first.Output();
  XId secondWindow = 0;
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto players = Players();
        secondWindow = players.size() == 1 ? players[0] : 0;
        return secondWindow != 0 && secondWindow != firstWindow;
      },
      kStartTime))
      << second.Output();
  EXPECT_TRUE(second.Running());
  ASSERT_TRUE(CloseSettingsDialog(second)) << second.Output();
  EXPECT_TRUE(WaitForScene(0, 0, 320, 240)) << second.Output();
  QuitAndCheckClean(second);
}

TEST_F(PlayerEndToEndTest, ADamagedDocumentShowsTheMessageAndExitsWithOne) {
  CreateStandInDesktop(display_, 0, 0, kScreenWidth, kScreenHeight, kDesktopColour);
  PlayerProcess* player = nullptr;
  const XId box = StartDamaged(player);
  ASSERT_NE(box, 0u) << player->Output();
  // Over the desktop as it was: no player window shows, nothing of a scene.
  for (const XId window : Players()) EXPECT_FALSE(GeometryOf(display_, window).mapped);
  EXPECT_EQ(ReadScreen(display_, 0, 0, 10, 10).ShareUnlike(kDesktopColour), 0.0);
  Screenshot("player-start-failure.png");
  // Closed as a user would close it.
  CloseWindow(box);
  EXPECT_EQ(player->Wait(30s), 1);
  EXPECT_NE(player->Output().find("Cannot open file: Wrong file format."), std::string::npos) << player->Output();
  EXPECT_TRUE(Players().empty());
}

TEST_F(PlayerEndToEndTest, SignalsEndThePlayerWhileItsStartFailureIsShown) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    PlayerProcess* player = nullptr;
    ASSERT_NE(StartDamaged(player), 0u) << player->Output();
    // A logout or a kill does not wait for someone to click OK.
    player->Signal(signal);
    EXPECT_EQ(player->Wait(30s), 1) << player->Output();
  }
}

TEST_F(PlayerEndToEndTest, AnExposedPlayerDrawsAtOnceNotAtItsNextTick) {
  // Sleep time 200: a tick every minute, the longest period there is.
  WriteSettings(R"({"\"Sleep time\"": 200})");
  PlayerProcess& player = Start();
  const XId window = WaitForPlayerWindow(player);
  ASSERT_NE(window, 0u) << player.Output();
  ASSERT_TRUE(CloseSettingsDialog(player)) << player.Output();
  // The first frame comes when the window is first exposed.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitForScene(0, 0, kScreenWidth, kScreenHeight)) << player.Output();
  // A window over it comes and goes; what it covered is drawn again long
  // before the next tick.
  const XId cover = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 100, 100, 200, 150, 0, 0, kDesktopColour);
  XMapRaised(display_, cover);
  XSync(display_, False);
  ASSERT_TRUE(WaitUntil([&] { return ReadScreen(display_, 150, 150, 50, 50).ShareUnlike(kDesktopColour) == 0.0; },
                        kWaitTime));
  XUnmapWindow(display_, cover);
  XSync(display_, False);
  EXPECT_TRUE(WaitForScene(100, 100, 200, 150, 10s)) << player.Output();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 55s) << "no frame came before the next tick";
  QuitAndCheckClean(player);
}

// Sends a click of the first button at (x, y) of `window`, stamped with the
// X time `time` in milliseconds.
void Click(_XDisplay* display, XId window, int x, int y, unsigned long time) {
  for (const int type : {ButtonPress, ButtonRelease}) {
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.x = x, event.xbutton.y = y;
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    event.xbutton.time = time;
    XSendEvent(display, window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
  }
  XFlush(display);
}

// The share of pixels in a rectangle that are light grey or white (a page icon).
double WhiteShare(const ScreenPixels& pixels) {
  size_t white = 0;
  for (const uint32_t rgb : pixels.rgb) {
    if (((rgb >> 16) & 0xFF) > 200 && ((rgb >> 8) & 0xFF) > 200 && (rgb & 0xFF) > 200) ++white;
  }
  return pixels.rgb.empty() ? 0.0 : static_cast<double>(white) / static_cast<double>(pixels.rgb.size());
}

TEST_F(PlayerEndToEndTest, TheDesktopFoldersIconsShowOverTheSceneAndOpenOnDoubleClick) {
  const auto desktop = environment_.home / "Desktop";
  const auto opened = DesktopNotesAndOpener();

  PlayerProcess& player = Start();
  const XId window = WaitForPlayerWindow(player);
  ASSERT_NE(window, 0u) << player.Output();
  ASSERT_TRUE(CloseSettingsDialog(player)) << player.Output();
  ASSERT_TRUE(WaitForScene(200, 150, 200, 150)) << player.Output();

  // The first cell of the icon grid, top left, shows the text file's page
  // icon; the cell below it has no item and shows only the scene.
  const auto iconShown = [&] { return WhiteShare(ReadScreen(display_, 42, 16, 28, 38)) > 0.4; };
  EXPECT_TRUE(WaitUntil(iconShown, kWaitTime));
  EXPECT_LT(WhiteShare(ReadScreen(display_, 42, 116, 28, 38)), 0.15);
  Screenshot("player-with-desktop-icons.png");

  // A double click on the icon opens the file with the user's opener.
  Click(display_, window, 56, 32, 100000);
  Click(display_, window, 56, 32, 100150);
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(opened); }, kWaitTime)) << player.Output();
  std::string line;
  WaitUntil(
      [&] {
        std::ifstream in(opened);
        return std::getline(in, line) && !line.empty();
      },
      kWaitTime);
  EXPECT_EQ(line, (desktop / "notes.txt").string());
  QuitAndCheckClean(player);
}

TEST_F(PlayerEndToEndTest, HomeAndTrashComeFirstByDefaultAndOpenWithTheUsersOpener) {
  const auto opened = DesktopNotesAndOpener(true);
  PlayerProcess& player = Start();
  const XId window = WaitForPlayerWindow(player);
  ASSERT_NE(window, 0u) << player.Output();
  ASSERT_TRUE(CloseSettingsDialog(player)) << player.Output();
  ASSERT_TRUE(WaitForScene(200, 150, 200, 150)) << player.Output();
  Screenshot("player-with-home-and-trash.png");
  // Down the first column: home, the trash, then the folder's notes.txt.
  const auto openedBy = [&](int y, int time) {
    std::filesystem::remove(opened);
    Click(display_, window, 56, y, time);
    Click(display_, window, 56, y, time + 150);
    std::string line;
    WaitUntil(
        [&] {
          std::ifstream in(opened);
          return std::getline(in, line) && !line.empty();
        },
        kWaitTime);
    return line;
  };
  EXPECT_EQ(openedBy(32, 100000), environment_.home.string()) << player.Output();
  EXPECT_EQ(openedBy(132, 200000), "trash:///") << player.Output();
  EXPECT_EQ(openedBy(232, 300000), (environment_.home / "Desktop" / "notes.txt").string()) << player.Output();
  QuitAndCheckClean(player);
}

TEST_F(PlayerEndToEndTest, InAnOrdinaryWindowItPlaysAsAResizableTopLevelWindow) {
  PlayerProcess& player = Start({"--window"});
  const XId window = WaitForPlayerWindow(player, kPreviewClass);
  ASSERT_NE(window, 0u) << player.Output();
  ASSERT_TRUE(CloseSettingsDialog(player)) << player.Output();
  EXPECT_EQ(ParentOf(display_, window), DefaultRootWindow(display_));
  EXPECT_TRUE(AtomListOf(display_, window, "_NET_WM_WINDOW_TYPE").empty());
  ASSERT_TRUE(WaitForScene(0, 0, 200, 150)) << player.Output();
  XResizeWindow(display_, window, 600, 440);
  XSync(display_, False);
  EXPECT_TRUE(WaitForScene(420, 300, 150, 100, kWaitTime)) << player.Output();
  // A preview is closed with its window, not with --quit.
  CloseWindow(window);
  EXPECT_EQ(player.Wait(30s), 0) << player.Output();
}

TEST_F(PlayerEndToEndTest, ADoubleClickedSceneDocumentPlaysInAPreviewWindow) {
  // A damaged document shows the player's message: the file was played.
  PlayerProcess* failing = nullptr;
  const XId box = StartDamaged(failing, DesktopEntryArguments);
  ASSERT_NE(box, 0u) << failing->Output();
  CloseWindow(box);
  EXPECT_EQ(failing->Wait(30s), 1) << failing->Output();

  // A good one plays in a preview window, not on the desktop.
  PlayerProcess& preview = Start(DesktopEntryArguments(GD_SAMPLE_DOCUMENT));
  const XId window = WaitForPlayerWindow(preview, kPreviewClass);
  ASSERT_NE(window, 0u) << preview.Output();
  ASSERT_TRUE(CloseSettingsDialog(preview)) << preview.Output();
  EXPECT_TRUE(Players().empty());
  EXPECT_TRUE(WaitForScene(0, 0, 200, 150)) << preview.Output();
  CloseWindow(window);
  EXPECT_EQ(preview.Wait(30s), 0) << preview.Output();
}

TEST_F(PlayerEndToEndTest, APreviewLeavesTheDesktopPlayerAloneAndIsLeftAlone) {
  PlayerProcess& desktopPlayer = Start();
  const XId desktopWindow = WaitForPlayerWindow(desktopPlayer);
  ASSERT_NE(desktopWindow, 0u) << desktopPlayer.Output();
  ASSERT_TRUE(CloseSettingsDialog(desktopPlayer)) << desktopPlayer.Output();

  PlayerProcess& preview = Start({"--window"});
  const XId previewWindow = WaitForPlayerWindow(preview, kPreviewClass);
  ASSERT_NE(previewWindow, 0u) << preview.Output();
  ASSERT_TRUE(CloseSettingsDialog(preview)) << preview.Output();
  EXPECT_TRUE(desktopPlayer.Running()) << desktopPlayer.Output();
  EXPECT_EQ(Players(), std::vector<XId>{desktopWindow});

  // Pause, resume and quit reach the desktop player only.
  ASSERT_EQ(Command({"--pause"}), 0);
  EXPECT_TRUE(WaitUntil([&] { return !GeometryOf(display_, desktopWindow).mapped; }, kWaitTime));
  EXPECT_TRUE(GeometryOf(display_, previewWindow).mapped);
  ASSERT_EQ(Command({"--resume"}), 0);
  EXPECT_TRUE(WaitUntil([&] { return GeometryOf(display_, desktopWindow).mapped; }, kWaitTime));

  // A new desktop player closes the old one, never the preview.
  PlayerProcess& second = Start();
  EXPECT_EQ(desktopPlayer.Wait(kStartTime), 0) << desktopPlayer.Output();
  ASSERT_TRUE(CloseSettingsDialog(second)) << second.Output();
  ASSERT_EQ(Players().size(), 1u);
  QuitAndCheckClean(second);
  EXPECT_TRUE(preview.Running()) << preview.Output();
  EXPECT_TRUE(GeometryOf(display_, previewWindow).mapped);
  CloseWindow(previewWindow);
  EXPECT_EQ(preview.Wait(30s), 0) << preview.Output();
}

TEST_F(PlayerEndToEndTest, TheDesktopWindowsOfFileManagersComingAndGoingTakeThePlayerIn) {
  // The player starts before any file manager, on a desktop window of its own.
  PlayerProcess& player = Start();
  const XId own = WaitForPlayerWindow(player);
  ASSERT_NE(own, 0u) << player.Output();
  ASSERT_TRUE(CloseSettingsDialog(player)) << player.Output();
  ASSERT_EQ(ParentOf(display_, own), DefaultRootWindow(display_));
  ASSERT_TRUE(WaitForScene(0, 0, kScreenWidth, kScreenHeight)) << player.Output();

  // A file manager starts a moment later: the player moves into its desktop.
  auto fileManager = std::make_unique<StandInFileManager>(server_->Display());
  ASSERT_TRUE(fileManager->Connected());
  const XId desktop = fileManager->AddDesktop(20, 30, 400, 300, kDesktopColour);
  const XId inside = WaitForPlayerIn(desktop);
  ASSERT_NE(inside, 0u) << player.Output();
  EXPECT_EQ(GeometryOf(display_, inside).width, 400);
  EXPECT_TRUE(WaitForScene(20, 30, 400, 300, kWaitTime)) << player.Output();
  EXPECT_TRUE(SceneMoves(20, 30, 400, 300));
  Screenshot("player-moved-into-a-later-desktop.png");

  // The file manager quits (its windows go with its connection): the player
  // goes on at once on a desktop window of its own, covering the screen.
  fileManager->Quit();
  const XId fallback = WaitForPlayerIn(DefaultRootWindow(display_));
  ASSERT_NE(fallback, 0u) << player.Output();
  EXPECT_TRUE(player.Running()) << player.Output();
  EXPECT_EQ(AtomListOf(display_, fallback, "_NET_WM_WINDOW_TYPE"),
            std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DESKTOP"});
  EXPECT_TRUE(WaitForScene(0, 0, kScreenWidth, kScreenHeight, kWaitTime)) << player.Output();
  EXPECT_TRUE(SceneMoves(0, 0, kScreenWidth, kScreenHeight));

  // It restarts: the player moves into the new desktop window again.
  fileManager = std::make_unique<StandInFileManager>(server_->Display());
  const XId restarted = fileManager->AddDesktop(0, 0, 320, 240, kDesktopColour);
  ASSERT_NE(WaitForPlayerIn(restarted), 0u) << player.Output();
  EXPECT_TRUE(WaitForScene(0, 0, 320, 240, kWaitTime)) << player.Output();
  QuitAndCheckClean(player);
}

TEST_F(PlayerEndToEndTest, ATrayThatComesLaterGetsTheIconAndARestartedOneGetsItAgain) {
  PlayerProcess& player = Start();
  ASSERT_NE(WaitForPlayerWindow(player), 0u) << player.Output();
  ASSERT_TRUE(CloseSettingsDialog(player)) << player.Output();

  auto tray = std::make_unique<XEmbedTray>(server_->Display());
  ASSERT_TRUE(tray->Running());
  XId icon = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        icon = tray->Docked().empty() ? 0 : tray->Docked().back();
        return icon != 0;
      },
      kWaitTime))
      << player.Output();
  EXPECT_EQ(ParentOf(display_, icon), tray->Panel());
  EXPECT_TRUE(WaitUntil([&] { return GeometryOf(display_, icon).mapped; }, kWaitTime));

  // The panel restarts: the new tray gets the icon too.
  tray = std::make_unique<XEmbedTray>(server_->Display());
  ASSERT_TRUE(tray->Running());
  EXPECT_TRUE(WaitUntil([&] { return !tray->Docked().empty(); }, kWaitTime)) << player.Output();
  EXPECT_TRUE(player.Running());
  QuitAndCheckClean(player);
}

TEST_F(PlayerEndToEndTest, WithoutATrayTheSettingsCommandOpensTheDialog) {
  // "Don't show this at startup" is honoured without a tray too.
  WriteSettings(R"({"Show dialog": 0})");
  PlayerProcess& player = Start();
  ASSERT_NE(WaitForPlayerWindow(player), 0u) << player.Output();
  ASSERT_TRUE(WaitForScene(0, 0, kScreenWidth, kScreenHeight)) << player.Output();
  EXPECT_EQ(WaitForSettingsDialog(player, 2s), 0u);
  ASSERT_EQ(Command({"--settings"}), 0);
  ASSERT_NE(WaitForSettingsDialog(player), 0u) << player.Output();
  ASSERT_TRUE(CloseSettingsDialog(player));
  QuitAndCheckClean(player);
}

TEST_F(PlayerEndToEndTest, CarriedSoundTracksAreWrittenAsideAndRemovedAtTheEnd) {
  ASSERT_TRUE(ComposeToneScene());

  PlayerProcess& player = Start({"--document", (root_ / "scene.kvr").string()});
  ASSERT_NE(WaitForPlayerWindow(player), 0u) << player.Output();
  ASSERT_TRUE(CloseSettingsDialog(player)) << player.Output();
  // The track was written into a private directory of its own.
  EXPECT_TRUE(WaitUntil([&] { return TrackWritten(); }, kWaitTime));
  ASSERT_TRUE(WaitForScene(0, 0, kScreenWidth, kScreenHeight)) << player.Output();
  QuitAndCheckClean(player);
}

TEST_F(PlayerEndToEndTest, EveryWayThePlayerEndsRemovesTheTracksItWroteAside) {
  ASSERT_TRUE(ComposeToneScene());

  // The status of each end, as the README lists them.
  struct Case {
    const char* name;
    int signal;  // 0: --quit, -1: its X server ends
    int status;
  } cases[] = {
      {"--quit", 0, 0},
      {"SIGTERM", SIGTERM, 0},
      {"SIGINT (Ctrl+C)", SIGINT, 0},
      {"SIGHUP (logout)", SIGHUP, 0},
      {"the X server ends", -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The server that ends is one of its own, which this test never talks to.
    std::unique_ptr<XvfbServer> ending;
    const std::string display = environment_.display;
    if (c.signal < 0) {
      ending = std::make_unique<XvfbServer>(kScreenWidth, kScreenHeight);
      ASSERT_TRUE(ending->Running());
      environment_.display = ending->Display();
    }
    PlayerProcess& player = Start({"--document", (root_ / "scene.kvr").string()});
    environment_.display = display;
    ASSERT_TRUE(WaitUntil([&] { return TrackWritten() || !player.Running(); }, kStartTime) && player.Running())
        << player.Output();
    if (c.signal == 0) {
      // --quit reaches the player through its window.
      ASSERT_NE(WaitForPlayerWindow(player), 0u) << player.Output();
      ASSERT_EQ(Command({"--quit"}), 0);
    } else if (c.signal > 0) {
      player.Signal(c.signal);
    } else {
      ending.reset();
    }
    EXPECT_EQ(player.Wait(30s), c.status) << player.Output();
    EXPECT_TRUE(LeftInTemporary().empty())
        << "left in the temporary directory: " << testing::PrintToString(LeftInTemporary());
  }
}

// What the commands say when there is nothing to talk to.
TEST_F(PlayerEndToEndTest, EachMonitorShowsTheWholeSceneAndTheLayoutIsFollowedWhilePlaying) {
  WithoutOwnIcons();  // icons show on the primary monitor only
  PlayerProcess& player = Start();
  ASSERT_NE(WaitForPlayerWindow(player), 0u) << player.Output();
  ASSERT_TRUE(CloseSettingsDialog(player)) << player.Output();
  ASSERT_TRUE(WaitForScene(0, 0, kScreenWidth, kScreenHeight)) << player.Output();
  constexpr int kHalf = kScreenWidth / 2;
  // Whether the two halves of one look at the screen are alike, pixel for pixel.
  const auto halvesAlike = [&] {
    const ScreenPixels screen = ReadScreen(display_, 0, 0, kScreenWidth, kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kHalf; ++x) {
        const size_t at = static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x);
        if (screen.rgb[at] != screen.rgb[at + kHalf]) return false;
      }
    }
    return true;
  };
  // One scene over the whole screen: its halves differ.
  EXPECT_FALSE(halvesAlike());

  // Two monitors plugged in side by side while it plays: each shows the whole scene.
  SetMonitor(display_, "LEFT", 0, 0, kHalf, kScreenHeight, true, true);
  SetMonitor(display_, "RIGHT", kHalf, 0, kHalf, kScreenHeight, false, false);
  EXPECT_TRUE(WaitUntil(halvesAlike, kWaitTime)) << player.Output();
  EXPECT_TRUE(SceneMoves(kHalf, 0, kHalf, kScreenHeight));
  Screenshot("player-on-two-monitors.png");

  // The right one unplugged: nothing is drawn there any more.
  DeleteMonitor(display_, "RIGHT");
  EXPECT_TRUE(WaitUntil([&] { return ReadScreen(display_, kHalf, 0, kHalf, kScreenHeight).ShareUnlike(0) == 0; },
                        kWaitTime));
  EXPECT_TRUE(SceneMoves(0, 0, kHalf, kScreenHeight));

  // Plugged in again: the whole scene on both once more.
  SetMonitor(display_, "RIGHT", kHalf, 0, kHalf, kScreenHeight, false, false);
  EXPECT_TRUE(WaitUntil(halvesAlike, kWaitTime));
  QuitAndCheckClean(player);
}

TEST_F(PlayerEndToEndTest, IconsGoOnThePrimaryMonitorAndShowOnlyThere) {
  const auto opened = DesktopNotesAndOpener();
  // The primary monitor on the right.
  constexpr int kHalf = kScreenWidth / 2;
  SetMonitor(display_, "LEFT", 0, 0, kHalf, kScreenHeight, false, true);
  SetMonitor(display_, "RIGHT", kHalf, 0, kHalf, kScreenHeight, true, false);

  PlayerProcess& player = Start();
  const XId window = WaitForPlayerWindow(player);
  ASSERT_NE(window, 0u) << player.Output();
  ASSERT_TRUE(CloseSettingsDialog(player)) << player.Output();
  ASSERT_TRUE(WaitForScene(kHalf + 100, 150, 200, 150)) << player.Output();
  // The first cell of the right monitor's grid shows the file's icon; the
  // same place of the left monitor, which shows the same scene, does not.
  EXPECT_TRUE(WaitUntil([&] { return WhiteShare(ReadScreen(display_, kHalf + 42, 16, 28, 38)) > 0.4; }, kWaitTime));
  EXPECT_LT(WhiteShare(ReadScreen(display_, 42, 16, 28, 38)), 0.15);
  Screenshot("player-with-icons-on-the-primary-monitor.png");
  // Clicks land on the icon where it shows.
  Click(display_, window, kHalf + 56, 32, 100000);
  Click(display_, window, kHalf + 56, 32, 100150);
  EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(opened); }, kWaitTime)) << player.Output();
  QuitAndCheckClean(player);
}

TEST_F(PlayerEndToEndTest, AFileManagerWithADesktopWindowPerMonitorIsCoveredOnEveryMonitor) {
  constexpr int kHalf = kScreenWidth / 2;
  SetMonitor(display_, "LEFT", 0, 0, kHalf, kScreenHeight, true, true);
  SetMonitor(display_, "RIGHT", kHalf, 0, kHalf, kScreenHeight, false, false);
  StandInFileManager fileManager(server_->Display());
  ASSERT_TRUE(fileManager.Connected());
  fileManager.AddDesktop(0, 0, kHalf, kScreenHeight, kDesktopColour);
  fileManager.AddDesktop(kHalf, 0, kHalf, kScreenHeight, kDesktopColour);

  PlayerProcess& player = Start();
  ASSERT_NE(WaitForPlayerWindow(player), 0u) << player.Output();
  ASSERT_TRUE(CloseSettingsDialog(player)) << player.Output();
  // Both monitors show the scene, not the file manager's desktop.
  EXPECT_TRUE(WaitForScene(0, 0, kHalf, kScreenHeight)) << player.Output();
  EXPECT_TRUE(WaitForScene(kHalf, 0, kHalf, kScreenHeight)) << player.Output();
  EXPECT_TRUE(SceneMoves(kHalf, 0, kHalf, kScreenHeight));
  Screenshot("player-over-two-desktop-windows.png");
  QuitAndCheckClean(player);
}

struct Unreachable {
  const char* name;
  bool withDisplay;
  std::vector<std::string> arguments;
  const char* message;
};

void PrintTo(const Unreachable& c, std::ostream* os) { *os << c.name; }

class PlayerWithoutPartnerTest : public PlayerEndToEndTest, public testing::WithParamInterface<Unreachable> {};

TEST_P(PlayerWithoutPartnerTest, ExitsWithOneAndSaysWhy) {
  const Unreachable& c = GetParam();
  if (!c.withDisplay) environment_.display = ":" + std::to_string(kScreenWidth);  // no server there
  EXPECT_EQ(Command(c.arguments), 1);
  std::ifstream in(root_ / "command.log");
  const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(output.find(c.message), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerWithoutPartnerTest,
    testing::Values(Unreachable{"PlayWithoutDisplay", false, {}, "there is no X display to play on"},
                    Unreachable{"PauseWithoutDisplay", false, {"--pause"}, "no player is running"},
                    Unreachable{"PauseWithoutPlayer", true, {"--pause"}, "no player is running"},
                    Unreachable{"ResumeWithoutPlayer", true, {"--resume"}, "no player is running"},
                    Unreachable{"QuitWithoutPlayer", true, {"--quit"}, "no player is running"},
                    Unreachable{"SettingsWithoutPlayer", true, {"--settings"}, "no player is running"}),
    [](const testing::TestParamInfo<Unreachable>& info) { return info.param.name; });

}  // namespace
}  // namespace gd::test
