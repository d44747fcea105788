// Choosing the wallpaper while the player runs, on a private X server and
// read from the screen: `glimmerdeck set` makes the running player fade over
// to the new scene, `glimmerdeck remove` of it back to the carried one, the
// player starts with the chosen scene, a chosen scene that is gone gives way
// to the carried one, a preview's "Use as wallpaper" does what `set` does,
// the rotation changes the scene in turn, reading one scene at a time, and
// two monitors show a scene each; a monitor set to a scene another
// monitor plays fades over on its own.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "tests/host/BandedScene.h"
#include "tests/host/PlayerFixture.h"
#include "tests/support/XScreen.h"
#include "tools/SampleDocument.h"

// Xlib's macros come after the test framework.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "tests/desktop/MonitorFixture.h"

namespace gd::test {
namespace {

constexpr const char* kPlayerClass = "QMWManager";
constexpr const char* kPreviewClass = "QMWPreview";
struct Area {
  int x, y, width, height;
};
// The middle of the screen, where the scenes are told apart.
constexpr Area kMiddle{220, 165, 200, 150};

std::string Text(const std::filesystem::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The share of the pixels for which `is` holds.
template <class Test>
double Share(const ScreenPixels& pixels, Test is) {
  if (pixels.rgb.empty()) return 0;
  size_t count = 0;
  for (const uint32_t pixel : pixels.rgb) count += is((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  return static_cast<double>(count) / static_cast<double>(pixels.rgb.size());
}
bool Blue(uint32_t r, uint32_t g, uint32_t b) { return b > 200 && r < 40 && g < 40; }
bool Dark(uint32_t r, uint32_t g, uint32_t b) { return r < 40 && g < 40 && b < 40; }
bool Green(uint32_t r, uint32_t g, uint32_t b) { return g > 200 && r < 40 && b < 40; }
bool Red(uint32_t r, uint32_t g, uint32_t b) { return r > 200 && g < 40 && b < 40; }

// The files opened in a folder, by name, in the order they were opened.
class FolderOpens {
 public:
  explicit FolderOpens(const std::filesystem::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
  }
  ~FolderOpens() {
    if (fd_ >= 0) close(fd_);
  }
  FolderOpens(const FolderOpens&) = delete;
  FolderOpens& operator=(const FolderOpens&) = delete;
  bool Watching() const { return fd_ >= 0; }

  // Each file once per run of opens: a document read twice in a row counts once.
  const std::vector<std::string>& Files() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t length; (length = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // The folder's own opens (its listing) carry no name.
        if (event->len > 0 && (files_.empty() || files_.back() != event->name)) files_.emplace_back(event->name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return files_;
  }

 private:
  int fd_;
  std::vector<std::string> files_;
};

class PlayerSceneTest : public PlayerFixture {
 protected:
  PlayerSceneTest() : PlayerFixture("scene") {}

  void SetUp() override {
    PlayerFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    blueScene_ = root_ / "blue.kvr";
    // A scene of one blue picture that stays: nothing like the carried scene.
    const std::vector<uint8_t> bmp = MakeBmp(64, 48, 0x0000FF);
    std::ofstream(root_ / "blue.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    std::ofstream(root_ / "blue.json") << R"({"slides": [{"name": "Blue hour", "fadeIn": 1, "show": 1000, "fadeOut": 1,
                                                          "layer": {"picture": {"file": "blue.bmp"}}}]})";
    ASSERT_EQ(Command({"compose", (root_ / "blue.json").string(), "-o", blueScene_.string()}), 0);
  }

  std::filesystem::path SettingsFile() const {
    return environment_.configHome / "Quillmere" / "Glimmerdeck Maker" / "settings.json";
  }
  std::filesystem::path BlueCopy() const { return environment_.dataHome / "glimmerdeck" / "scenes" / "blue.kvr"; }

  // Starts `glimmerdeck ARGUMENTS`, waits for its window, and closes the
  // settings dialog it shows without a tray.
  PlayerProcess* StartPlayer(const std::vector<std::string>& arguments = {}, const char* className = kPlayerClass) {
    PlayerProcess& player = Start(arguments);
    XId window = 0;
    WaitUntil(
        [&] {
          const auto windows = WindowsOfClass(display_, className);
          window = windows.size() == 1 ? windows[0] : 0;
          return window != 0 || !player.Running();
        },
        kStartTime);
    if (window == 0) {
      ADD_FAILURE() << "no player window: " << player.Output();
      return nullptr;
    }
    const XId dialog = SettingsDialog(player);
    if (dialog == 0) {
      ADD_FAILURE() << "no settings dialog: " << player.Output();
      return nullptr;
    }
    SendClientMessage(display_, dialog, "WM_PROTOCOLS",
                      static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False)));
    WaitUntil([&] { return !GeometryOf(display_, dialog).mapped; }, kWaitTime);
    return &player;
  }

  XId SettingsDialog(PlayerProcess& player) {
    XId dialog = 0;
    WaitUntil(
        [&] {
          for (const XId window : WindowsOfClass(display_, "glimmerdeck")) {
            if (GeometryOf(display_, window).mapped && ParentOf(display_, window) == DefaultRootWindow(display_)) {
              dialog = window;
            }
          }
          return dialog != 0 || !player.Running();
        },
        kStartTime);
    return dialog;
  }

  // A scene of one picture of `rgb` that stays, its first slide named `name`.
  std::filesystem::path ComposeScene(const std::string& file, const std::string& name, uint32_t rgb) {
    const std::vector<uint8_t> bmp = MakeBmp(64, 48, rgb);
    std::ofstream(root_ / (file + ".bmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    std::ofstream(root_ / (file + ".json"))
        << R"({"slides": [{"name": ")" << name
        << R"(", "fadeIn": 1, "show": 1000, "fadeOut": 1, "layer": {"picture": {"file": ")" << file << R"(.bmp"}}}]})";
    const auto scene = root_ / (file + ".kvr");
    EXPECT_EQ(Command({"compose", (root_ / (file + ".json")).string(), "-o", scene.string()}), 0);
    return scene;
  }

  std::filesystem::path ScenesFolder() const { return environment_.dataHome / "glimmerdeck" / "scenes"; }

  // A library of the carried scene, blue, green and red, blue playing, and a
  // rotation every "minute" of five seconds. No dialog: its previews would
  // read every scene.
  void MakeRotation() {
    const auto green = ComposeScene("green", "Green", 0x00FF00), red = ComposeScene("red", "Red", 0xFF0000);
    ASSERT_EQ(Command({"add", blueScene_.string(), green.string(), red.string()}), 0) << Text(root_ / "command.log");
    WriteSettings(R"({"Scene": ")" + BlueCopy().string() + R"(", "Show dialog": 0, "Rotation minutes": 1})");
    environment_.minuteMs = "5000";
  }

  ScreenPixels Middle() { return ReadScreen(display_, watched_.x, watched_.y, watched_.width, watched_.height); }
  bool ShowsScene() { return Middle().ShareUnlike(0) > 0.9; }
  bool ShowsBlue() { return Share(Middle(), Blue) > 0.9; }

  // Waits for the blue scene, answering whether the screen went (nearly)
  // black on the way, as between two slides.
  bool FadesOverToBlue(bool& wentDark) {
    wentDark = false;
    return WaitUntil(
        [&] {
          const ScreenPixels pixels = Middle();
          wentDark = wentDark || Share(pixels, Dark) > 0.95;
          return Share(pixels, Blue) > 0.9;
        },
        kWaitTime, 10ms);
  }

  std::filesystem::path blueScene_;
  Area watched_ = kMiddle;  // where the desktop player's scene is read
};

TEST_F(PlayerSceneTest, TheRunningPlayerFadesOverToTheSceneSet) {
  PlayerProcess* player = StartPlayer();
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return ShowsScene(); }, kStartTime)) << player->Output();
  ASSERT_FALSE(ShowsBlue());

  ASSERT_EQ(Command({"set", blueScene_.string()}), 0) << Text(root_ / "command.log");
  EXPECT_NE(Text(root_ / "command.log").find("plays it now"), std::string::npos) << Text(root_ / "command.log");
  bool wentDark = false;
  EXPECT_TRUE(FadesOverToBlue(wentDark)) << player->Output();
  EXPECT_TRUE(wentDark);
  Screenshot("player-after-set.png");
  EXPECT_NE(Text(SettingsFile()).find(BlueCopy().string()), std::string::npos) << Text(SettingsFile());

  // A damaged file is refused and the player goes on with the scene it shows.
  std::ofstream(root_ / "damaged.kvr") << "KVR v 4.0.0 and then nothing that reads";
  EXPECT_EQ(Command({"set", (root_ / "damaged.kvr").string()}), 1);
  EXPECT_NE(Text(root_ / "command.log").find("Cannot open file: Wrong file format."), std::string::npos);
  EXPECT_NE(Text(SettingsFile()).find(BlueCopy().string()), std::string::npos);
  EXPECT_TRUE(player->Running());
  EXPECT_TRUE(ShowsBlue());

  ASSERT_EQ(Command({"--quit"}), 0);
  EXPECT_EQ(player->Wait(30s), 0) << player->Output();
}

// `glimmerdeck remove` of the scene that plays: the running player is told
// and plays the carried scene again.
TEST_F(PlayerSceneTest, RemovingTheSceneThatPlaysGivesWayToTheCarriedScene) {
  PlayerProcess* player = StartPlayer();
  ASSERT_NE(player, nullptr);
  ASSERT_EQ(Command({"set", blueScene_.string()}), 0) << Text(root_ / "command.log");
  ASSERT_TRUE(WaitUntil([&] { return ShowsBlue(); }, kWaitTime)) << player->Output();

  ASSERT_EQ(Command({"remove", "blue"}), 0) << Text(root_ / "command.log");
  EXPECT_NE(Text(root_ / "command.log").find("plays it now"), std::string::npos) << Text(root_ / "command.log");
  EXPECT_FALSE(std::filesystem::exists(BlueCopy()));
  EXPECT_EQ(Text(SettingsFile()).find(BlueCopy().string()), std::string::npos) << Text(SettingsFile());
  EXPECT_TRUE(WaitUntil([&] { return ShowsScene() && Share(Middle(), Blue) < 0.1; }, kWaitTime)) << player->Output();
  EXPECT_EQ(Count(player->Output(), "cannot be played"), 0u) << player->Output();

  ASSERT_EQ(Command({"--quit"}), 0);
  EXPECT_EQ(player->Wait(30s), 0) << player->Output();
}

TEST_F(PlayerSceneTest, TheChosenScenePlaysAtStartAndOneThatIsGoneGivesWayToTheCarriedScene) {
  // Chosen while no player runs: the next start plays it.
  ASSERT_EQ(Command({"set", blueScene_.string()}), 0);
  EXPECT_NE(Text(root_ / "command.log").find("plays the scene when it starts"), std::string::npos);
  PlayerProcess* player = StartPlayer();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return ShowsBlue(); }, kStartTime)) << player->Output();
  ASSERT_EQ(Command({"--quit"}), 0);
  ASSERT_EQ(player->Wait(30s), 0) << player->Output();

  // The copy is gone by the next start: the carried scene plays, the player
  // says why once, and the setting stays for the user to see.
  std::filesystem::remove(BlueCopy());
  player = StartPlayer();
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return ShowsScene(); }, kStartTime)) << player->Output();
  EXPECT_FALSE(ShowsBlue());
  // A few seconds of playing, and it has said so once.
  const ScreenPixels before = Middle();
  EXPECT_TRUE(WaitUntil([&] { return Middle().ShareChangedFrom(before) > 0.05; }, kWaitTime));
  EXPECT_EQ(Count(player->Output(), "cannot be played"), 1u) << player->Output();
  EXPECT_NE(player->Output().find(BlueCopy().string()), std::string::npos) << player->Output();
  EXPECT_NE(Text(SettingsFile()).find(BlueCopy().string()), std::string::npos);
  ASSERT_EQ(Command({"--quit"}), 0);
  EXPECT_EQ(player->Wait(30s), 0) << player->Output();
}

TEST_F(PlayerSceneTest, APreviewsUseAsWallpaperSetsItsScene) {
  PlayerProcess* desktop = StartPlayer();
  ASSERT_NE(desktop, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return ShowsScene(); }, kStartTime)) << desktop->Output();
  PlayerProcess* preview = StartPlayer({"--window", "--document", blueScene_.string()}, kPreviewClass);
  ASSERT_NE(preview, nullptr);
  const XId window = WindowsOfClass(display_, kPreviewClass).at(0);
  ASSERT_TRUE(WaitUntil([&] { return GeometryOf(display_, window).mapped; }, kWaitTime));
  // The desktop player is watched beside the preview.
  const Geometry covered = GeometryOf(display_, window);
  watched_ = Area{covered.x + covered.width + 10, covered.y + covered.height + 10, 100, 80};
  ASSERT_LE(watched_.x + watched_.width, kScreenWidth);
  ASSERT_LE(watched_.y + watched_.height, kScreenHeight);
  ASSERT_FALSE(ShowsBlue());

  // A right click on the preview opens its menu; "Use as wallpaper" is its first entry.
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 40, 40, &x, &y, &child);
  XTestFakeMotionEvent(display_, 0, x, y, 0);
  XTestFakeButtonEvent(display_, Button3, True, 0);
  XTestFakeButtonEvent(display_, Button3, False, 0);
  XSync(display_, False);
  XId menu = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const XId w : WindowsOfClass(display_, "glimmerdeck")) {
          if (GeometryOf(display_, w).mapped) menu = w;
        }
        return menu != 0;
      },
      kWaitTime))
      << preview->Output();
  Screenshot("preview-menu.png");
  const Geometry entry = GeometryOf(display_, menu);
  XTestFakeMotionEvent(display_, 0, entry.x + 40, entry.y + 10, 0);
  XTestFakeButtonEvent(display_, Button1, True, 0);
  XTestFakeButtonEvent(display_, Button1, False, 0);
  XSync(display_, False);
  bool wentDark = false;
  EXPECT_TRUE(FadesOverToBlue(wentDark)) << desktop->Output() << preview->Output();
  EXPECT_NE(Text(SettingsFile()).find(BlueCopy().string()), std::string::npos) << Text(SettingsFile());
  EXPECT_TRUE(preview->Running());
  SendClientMessage(display_, window, "WM_PROTOCOLS",
                    static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False)));
  EXPECT_EQ(preview->Wait(30s), 0) << preview->Output();
  ASSERT_EQ(Command({"--quit"}), 0);
  EXPECT_EQ(desktop->Wait(30s), 0) << desktop->Output();
}

// Every "minute" (shortened here) of playing, the next scene of the library
// in its order: the carried scene, blue, green, red, and round again. Each
// change fades through black, is kept in the "Scene" setting, and reads
// only the scene that comes next; a damaged one is passed by.
TEST_F(PlayerSceneTest, TheRotationChangesToTheNextSceneInTurnReadingOnlyThatOne) {
  ASSERT_NO_FATAL_FAILURE(MakeRotation());
  const auto scenes = ScenesFolder();
  // A damaged document in the folder, between blue and green, is passed by.
  std::ofstream(scenes / "broken.kvr") << "KVR v 4.0.0 and then nothing that reads";
  FolderOpens opens(scenes);
  ASSERT_TRUE(opens.Watching());

  PlayerProcess& player = Start();
  ASSERT_TRUE(WaitUntil([&] { return ShowsBlue() || !player.Running(); }, kStartTime)) << player.Output();
  ASSERT_TRUE(player.Running()) << player.Output();
  EXPECT_EQ(opens.Files(), std::vector<std::string>{"blue.kvr"});

  // Green, through black; red has not been read yet.
  bool wentDark = false;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const ScreenPixels pixels = Middle();
        wentDark = wentDark || Share(pixels, Dark) > 0.95;
        return Share(pixels, Green) > 0.9;
      },
      kWaitTime, 10ms))
      << player.Output();
  EXPECT_TRUE(wentDark);
  EXPECT_EQ(opens.Files(), (std::vector<std::string>{"blue.kvr", "broken.kvr", "green.kvr"}));
  EXPECT_EQ(Count(player.Output(), "the rotation passes it by"), 1u) << player.Output();
  EXPECT_NE(Text(SettingsFile()).find((scenes / "green.kvr").string()), std::string::npos) << Text(SettingsFile());

  // Red, then round to the carried scene, which no file holds.
  ASSERT_TRUE(WaitUntil([&] { return Share(Middle(), Red) > 0.9; }, kWaitTime)) << player.Output();
  EXPECT_EQ(opens.Files(), (std::vector<std::string>{"blue.kvr", "broken.kvr", "green.kvr", "red.kvr"}));
  ASSERT_TRUE(WaitUntil(
      [&] {
        const ScreenPixels pixels = Middle();
        return pixels.ShareUnlike(0) > 0.9 && Share(pixels, Red) < 0.1 && Share(pixels, Green) < 0.1 &&
               Share(pixels, Blue) < 0.1;
      },
      kWaitTime))
      << player.Output();
  Screenshot("player-rotated-to-carried.png");
  EXPECT_EQ(opens.Files(), (std::vector<std::string>{"blue.kvr", "broken.kvr", "green.kvr", "red.kvr"}));
  EXPECT_EQ(Text(SettingsFile()).find((scenes / "red.kvr").string()), std::string::npos) << Text(SettingsFile());
  // Said once, for the damaged one.
  EXPECT_EQ(Count(player.Output(), "cannot be played"), 1u) << player.Output();

  ASSERT_EQ(Command({"--quit"}), 0);
  EXPECT_EQ(player.Wait(30s), 0) << player.Output();
}

// Time paused does not count: paused for longer than the period, the player
// reads no other scene, and once it plays again the period runs out.
TEST_F(PlayerSceneTest, TheRotationWaitsWhileThePlayerIsPaused) {
  ASSERT_NO_FATAL_FAILURE(MakeRotation());
  FolderOpens opens(ScenesFolder());
  ASSERT_TRUE(opens.Watching());
  PlayerProcess& player = Start();
  ASSERT_TRUE(WaitUntil([&] { return ShowsBlue() || !player.Running(); }, kStartTime)) << player.Output();
  ASSERT_EQ(Command({"--pause"}), 0);
  // More than two periods' time: the next scene is never read meanwhile.
  EXPECT_FALSE(WaitUntil([&] { return opens.Files().size() > 1; }, 12s)) << testing::PrintToString(opens.Files());
  ASSERT_EQ(Command({"--resume"}), 0);
  EXPECT_TRUE(WaitUntil([&] { return Share(Middle(), Green) > 0.9; }, kWaitTime)) << player.Output();
  EXPECT_EQ(opens.Files(), (std::vector<std::string>{"blue.kvr", "green.kvr"}));
  ASSERT_EQ(Command({"--quit"}), 0);
  EXPECT_EQ(player.Wait(30s), 0) << player.Output();
}

// Two monitors, the right one with a scene of its own: each shows its own
// scene, the left one (without an entry) the default. `set --monitor`
// changes the right one only; `set` without a monitor changes both.
TEST_F(PlayerSceneTest, EachMonitorShowsItsOwnSceneAndASetChangesOnlyItsMonitor) {
  constexpr int kHalf = kScreenWidth / 2;
  SetMonitor(display_, "LEFT", 0, 0, kHalf, kScreenHeight, true, true);
  SetMonitor(display_, "RIGHT", kHalf, 0, kHalf, kScreenHeight, false, false);
  const auto green = ComposeScene("green", "Green", 0x00FF00), red = ComposeScene("red", "Red", 0xFF0000);
  WriteSettings(R"({"Scene": ")" + blueScene_.string() + R"(", "Show dialog": 0, "Monitor scenes": {"RIGHT": ")" +
                green.string() + R"("}})");
  // The middle of each monitor.
  const Area left{60, 165, 200, 150}, right{kHalf + 60, 165, 200, 150};
  const auto share = [&](const Area& area, bool (*is)(uint32_t, uint32_t, uint32_t)) {
    return Share(ReadScreen(display_, area.x, area.y, area.width, area.height), is);
  };

  PlayerProcess& player = Start();
  ASSERT_TRUE(WaitUntil([&] { return (share(left, Blue) > 0.9 && share(right, Green) > 0.9) || !player.Running(); },
                        kStartTime))
      << player.Output();
  ASSERT_TRUE(player.Running()) << player.Output();
  Screenshot("player-scene-per-monitor.png");

  // The right monitor fades over to red: its green dims to black first (a
  // cut would show no dimmed green). The left one stays blue all along.
  ASSERT_EQ(Command({"set", red.string(), "--monitor", "RIGHT"}), 0) << Text(root_ / "command.log");
  bool leftChanged = false, rightDimmed = false, rightWentDark = false;
  const auto dimGreen = [](uint32_t r, uint32_t g, uint32_t b) { return g > 40 && g < 180 && r < 40 && b < 40; };
  EXPECT_TRUE(WaitUntil(
      [&] {
        leftChanged = leftChanged || share(left, Blue) < 0.9;
        rightDimmed = rightDimmed || (!rightWentDark && share(right, dimGreen) > 0.9);
        rightWentDark = rightWentDark || share(right, Dark) > 0.95;
        return share(right, Red) > 0.9;
      },
      kWaitTime, 10ms))
      << player.Output();
  EXPECT_FALSE(leftChanged);
  EXPECT_TRUE(rightDimmed);
  EXPECT_TRUE(rightWentDark);

  // A scene for every monitor: the right one's own entry goes, both show it.
  ASSERT_EQ(Command({"set", green.string()}), 0) << Text(root_ / "command.log");
  EXPECT_TRUE(WaitUntil([&] { return share(left, Green) > 0.9 && share(right, Green) > 0.9; }, kWaitTime))
      << player.Output();

  ASSERT_EQ(Command({"--quit"}), 0);
  EXPECT_EQ(player.Wait(30s), 0) << player.Output();
}

// A monitor set to a scene another monitor already plays fades out its own
// scene (its colour dims: a cut would not show it dimmed) and goes dark
// before it shows the new one; the other monitors keep their colours
// within a few levels all along. Three monitors side by side: the primary
// shows blue (the player's own scene), the middle green, the right red.
TEST_F(PlayerSceneTest, AMonitorSetToASceneAnotherPlaysFadesAndLeavesTheOthersAlone) {
  constexpr int kThird = kScreenWidth / 3;
  SetMonitor(display_, "LEFT", 0, 0, kThird, kScreenHeight, true, true);
  SetMonitor(display_, "MIDDLE", kThird, 0, kThird, kScreenHeight, false, false);
  SetMonitor(display_, "RIGHT", 2 * kThird, 0, kScreenWidth - 2 * kThird, kScreenHeight, false, false);
  const auto green = ComposeScene("green", "Green", 0x00FF00), red = ComposeScene("red", "Red", 0xFF0000);
  ASSERT_EQ(Command({"add", blueScene_.string(), green.string(), red.string()}), 0) << Text(root_ / "command.log");
  constexpr uint32_t kBlue = 0x0000FF, kGreen = 0x00FF00, kRed = 0xFF0000;
  // The middle of each monitor, with the colour it starts with.
  struct Monitor {
    const char* name;
    Area area;
    uint32_t rgb;
  };
  const Monitor monitors[] = {{"LEFT", {40, 165, 130, 150}, kBlue},
                              {"MIDDLE", {kThird + 40, 165, 130, 150}, kGreen},
                              {"RIGHT", {2 * kThird + 40, 165, 130, 150}, kRed}};
  // The largest difference of a channel from `rgb`, on average over the area.
  const auto levelsFrom = [&](const Area& area, uint32_t rgb) {
    const ScreenPixels pixels = ReadScreen(display_, area.x, area.y, area.width, area.height);
    if (pixels.rgb.empty()) return 255.0;
    double sum = 0;
    for (const uint32_t pixel : pixels.rgb) {
      int most = 0;
      for (const int shift : {16, 8, 0}) {
        most = std::max(most,
                        std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)));
      }
      sum += most;
    }
    return sum / static_cast<double>(pixels.rgb.size());
  };
  struct Case {
    const char* what;
    std::filesystem::path file;
    size_t monitor;  // the one set
    uint32_t to;
  };
  const Case cases[] = {
      {"a monitor to the primary's scene", blueScene_, 1, kBlue},
      {"the primary to another monitor's scene", green, 0, kGreen},
      {"a monitor to a third monitor's scene", green, 2, kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSettings(R"({"Scene": ")" + BlueCopy().string() + R"(", "Show dialog": 0, "Monitor scenes": {"MIDDLE": ")" +
                  (ScenesFolder() / "green.kvr").string() + R"(", "RIGHT": ")" + (ScenesFolder() / "red.kvr").string() +
                  R"("}})");
    PlayerProcess& player = Start();
    const auto allAsAtStart = [&] {
      return std::all_of(std::begin(monitors), std::end(monitors),
                         [&](const Monitor& m) { return levelsFrom(m.area, m.rgb) < 4; });
    };
    ASSERT_TRUE(WaitUntil([&] { return allAsAtStart() || !player.Running(); }, kStartTime)) << player.Output();
    ASSERT_TRUE(player.Running()) << player.Output();

    const Monitor& changing = monitors[c.monitor];
    ASSERT_EQ(Command({"set", c.file.string(), "--monitor", changing.name}), 0) << Text(root_ / "command.log");
    double othersMost = 0;
    const auto watchOthers = [&] {
      for (const Monitor& m : monitors) {
        if (&m != &changing) othersMost = std::max(othersMost, levelsFrom(m.area, m.rgb));
      }
    };
    bool dimmed = false, wentDark = false;
    EXPECT_TRUE(WaitUntil(
        [&] {
          watchOthers();
          // Some way between the old colour and black.
          const double fromOld = levelsFrom(changing.area, changing.rgb);
          dimmed = dimmed || (!wentDark && fromOld > 60 && fromOld < 200);
          wentDark = wentDark || levelsFrom(changing.area, 0) < 40;
          return wentDark && levelsFrom(changing.area, c.to) < 4;
        },
        kWaitTime, 10ms))
        << player.Output();
    EXPECT_TRUE(dimmed);
    EXPECT_TRUE(wentDark);
    // A while after, longer than a fade out and in: the others still untouched.
    const auto settled = std::chrono::steady_clock::now() + 3s;
    WaitUntil(
        [&] {
          watchOthers();
          return std::chrono::steady_clock::now() > settled;
        },
        5s, 10ms);
    EXPECT_LT(othersMost, 4);
    EXPECT_LT(levelsFrom(changing.area, c.to), 4);

    ASSERT_EQ(Command({"--quit"}), 0);
    EXPECT_EQ(player.Wait(30s), 0) << player.Output();
  }
}

// Swapping which monitor is primary gives the player's own scene (the one
// with the sound, named in --stats) to the new primary's scene, which
// already plays there: each monitor goes on showing its own scene, never
// the other's and never dark, and no scene is read again.
TEST_F(PlayerSceneTest, SwappingThePrimaryMonitorKeepsEachMonitorsSceneAndMovesTheOwnScene) {
  constexpr int kHalf = kScreenWidth / 2;
  SetMonitor(display_, "LEFT", 0, 0, kHalf, kScreenHeight, true, true);
  SetMonitor(display_, "RIGHT", kHalf, 0, kHalf, kScreenHeight, false, false);
  const auto green = ComposeScene("green", "Green", 0x00FF00);
  ASSERT_EQ(Command({"add", blueScene_.string(), green.string()}), 0) << Text(root_ / "command.log");
  const auto greenCopy = ScenesFolder() / "green.kvr";
  WriteSettings(R"({"Scene": ")" + BlueCopy().string() + R"(", "Show dialog": 0, "Monitor scenes": {"RIGHT": ")" +
                greenCopy.string() + R"("}})");
  FolderOpens opens(ScenesFolder());
  ASSERT_TRUE(opens.Watching());
  const Area left{60, 165, 200, 150}, right{kHalf + 60, 165, 200, 150};
  const auto share = [&](const Area& area, bool (*is)(uint32_t, uint32_t, uint32_t)) {
    return Share(ReadScreen(display_, area.x, area.y, area.width, area.height), is);
  };

  PlayerProcess& player = Start({"--stats"});
  ASSERT_TRUE(WaitUntil([&] { return (share(left, Blue) > 0.9 && share(right, Green) > 0.9) || !player.Running(); },
                        kStartTime))
      << player.Output();
  ASSERT_TRUE(player.Running()) << player.Output();
  ASSERT_EQ(opens.Files(), (std::vector<std::string>{"blue.kvr", "green.kvr"}));
  EXPECT_EQ(Count(player.Output(), R"(slide "Blue hour")"), 0u) << player.Output();

  // The right monitor made primary (the left one stops being so), in one
  // step: the X server takes no monitor of a name it has again, and while
  // it is grabbed the player cannot see the right monitor gone.
  XGrabServer(display_);
  DeleteMonitor(display_, "RIGHT");
  SetMonitor(display_, "RIGHT", kHalf, 0, kHalf, kScreenHeight, true, false);
  XUngrabServer(display_);
  XSync(display_, False);
  // The own scene's slide changes from blue's to green's: --stats closes
  // blue's line. The monitors are watched meanwhile and a while after.
  double leftBlue = 1, rightGreen = 1;
  const auto watch = [&] {
    leftBlue = std::min(leftBlue, share(left, Blue));
    rightGreen = std::min(rightGreen, share(right, Green));
  };
  EXPECT_TRUE(WaitUntil(
      [&] {
        watch();
        return Count(player.Output(), R"(slide "Blue hour")") > 0;
      },
      kWaitTime, 10ms))
      << player.Output();
  const auto settled = std::chrono::steady_clock::now() + 3s;  // longer than a fade out and in
  WaitUntil(
      [&] {
        watch();
        return std::chrono::steady_clock::now() > settled;
      },
      5s, 10ms);
  EXPECT_GT(leftBlue, 0.9);
  EXPECT_GT(rightGreen, 0.9);
  EXPECT_EQ(opens.Files(), (std::vector<std::string>{"blue.kvr", "green.kvr"}));

  ASSERT_EQ(Command({"--quit"}), 0);
  EXPECT_EQ(player.Wait(30s), 0) << player.Output();
  // The run ends on green's slide as the own scene's.
  EXPECT_EQ(Count(player.Output(), R"(slide "Green")"), 1u) << player.Output();
}

// With "Rotation per monitor" both monitors, showing blue, change on their
// own to scenes that differ, and only those two are read.
TEST_F(PlayerSceneTest, TheRotationPerMonitorGivesEachMonitorItsNextScene) {
  constexpr int kHalf = kScreenWidth / 2;
  SetMonitor(display_, "LEFT", 0, 0, kHalf, kScreenHeight, true, true);
  SetMonitor(display_, "RIGHT", kHalf, 0, kHalf, kScreenHeight, false, false);
  ASSERT_NO_FATAL_FAILURE(MakeRotation());
  WriteSettings(R"({"Scene": ")" + BlueCopy().string() +
                R"(", "Show dialog": 0, "Rotation minutes": 1, "Rotation per monitor": 1})");
  FolderOpens opens(ScenesFolder());
  ASSERT_TRUE(opens.Watching());
  const Area left{60, 165, 200, 150}, right{kHalf + 60, 165, 200, 150};
  const auto share = [&](const Area& area, bool (*is)(uint32_t, uint32_t, uint32_t)) {
    return Share(ReadScreen(display_, area.x, area.y, area.width, area.height), is);
  };

  PlayerProcess& player = Start();
  ASSERT_TRUE(
      WaitUntil([&] { return (share(left, Blue) > 0.9 && share(right, Blue) > 0.9) || !player.Running(); }, kStartTime))
      << player.Output();
  ASSERT_TRUE(player.Running()) << player.Output();
  EXPECT_EQ(opens.Files(), std::vector<std::string>{"blue.kvr"});

  // In turn: the primary takes green, the next after blue; the other one
  // the next that no monitor has, red.
  EXPECT_TRUE(WaitUntil([&] { return share(left, Green) > 0.9 && share(right, Red) > 0.9; }, kWaitTime))
      << player.Output();
  EXPECT_EQ(opens.Files(), (std::vector<std::string>{"blue.kvr", "green.kvr", "red.kvr"}));

  ASSERT_EQ(Command({"--quit"}), 0);
  EXPECT_EQ(player.Wait(30s), 0) << player.Output();
}

// Each monitor's pixels are its own scene's as `render` plays it headless
// at the monitor's size, and not the other scene's.
TEST_F(PlayerSceneTest, EachMonitorShowsItsOwnSceneAsItRendersHeadless) {
  constexpr int kHalf = kScreenWidth / 2;
  SetMonitor(display_, "LEFT", 0, 0, kHalf, kScreenHeight, true, true);
  SetMonitor(display_, "RIGHT", kHalf, 0, kHalf, kScreenHeight, false, false);
  const auto plain = BandedScene(root_, "plain", false), turned = BandedScene(root_, "turned", true);
  for (const auto& scene : {plain, turned}) {
    auto json = scene;
    ASSERT_EQ(Command({"compose", json.replace_extension(".json").string(), "-o", scene.string()}), 0);
    const auto frames = root_ / (scene.stem().string() + "-frames");
    ASSERT_EQ(Command({"render", "--document", scene.string(), "--size", "320x480", "--seconds", "0.1", "--start", "5",
                       "--out", frames.string()}),
              0)
        << Text(root_ / "command.log");
  }
  WriteSettings(R"({"Scene": ")" + plain.string() + R"(", "Show dialog": 0, "Desktop home": 0, "Desktop trash": 0,
                   "Monitor scenes": {"RIGHT": ")" +
                turned.string() + R"("}})");
  const auto differences = [&](int x, const char* scene) {
    return MeanDifference(ReadScreen(display_, x, 0, kHalf, kScreenHeight),
                          PngPixels(root_ / (std::string(scene) + "-frames") / "frame-00000.png"));
  };
  PlayerProcess& player = Start();
  // Within a few levels of its own render (filtering may round apart).
  EXPECT_TRUE(
      WaitUntil([&] { return (differences(0, "plain") < 3 && differences(kHalf, "turned") < 3) || !player.Running(); },
                kStartTime))
      << player.Output() << " left " << differences(0, "plain") << ", right " << differences(kHalf, "turned");
  EXPECT_GT(differences(kHalf, "plain"), 20);
  EXPECT_GT(differences(0, "turned"), 20);
  ASSERT_EQ(Command({"--quit"}), 0);
  EXPECT_EQ(player.Wait(30s), 0) << player.Output();
}

}  // namespace
}  // namespace gd::test
