// A scene per monitor: which scene each monitor shows under the "Monitor
// scenes" setting, the scenes a layout shows once each, the setting in the
// settings file beside the old values, and `glimmerdeck set --monitor` and
// `list` on a private X server with two monitors.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>

#include "host/MonitorScenes.h"
#include "host/SceneChoice.h"
#include "host/SceneClasses.h"
#include "host/SceneLibrary.h"
#include "host/Settings.h"
#include "platform/wayland/OutputNames.h"
#include "tests/support/SwayServer.h"
#include "tests/support/XServerTest.h"
#include "tools/SampleDocument.h"

// Xlib's macros come after the test framework.
#include "tests/desktop/MonitorFixture.h"

namespace gd {
namespace {

std::filesystem::path TestRoot(const char* prefix) {
  return std::filesystem::path(testing::TempDir()) /
         (prefix + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
}

void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(MonitorScenes, EachMonitorShowsItsOwnEntryElseTheDefault) {
  const TextTable table{
      {"HDMI-1", "/s/snow.kvr"}, {"DP-2", "/s/rain.kvr"}, {"Maker Model 27 (DP-3)", "/s/dusk.kvr"}, {"HEADLESS-2", ""}};
  struct Case {
    MonitorId monitor;
    const char* shows;
  };
  for (const Case& c : {
           Case{{"HDMI-1", ""}, "/s/snow.kvr"}, Case{{"Virtual-1", ""}, "/s/default.kvr"},  // no entry of its own
           Case{{"DP-3", "Maker Model 27 (DP-3)"}, "/s/dusk.kvr"},  // Wayland: by its description
           Case{{"DP-2", "Maker Model 27 (DP-3)"}, "/s/rain.kvr"},  // the name's entry comes first
           Case{{"HEADLESS-2", "Headless output 2"}, ""},           // its entry is the carried scene
           Case{{"", ""}, "/s/default.kvr"},                        // a monitor without a name
       }) {
    SCOPED_TRACE(c.monitor.name + " / " + c.monitor.description);
    EXPECT_EQ(SceneOfMonitor(table, "/s/default.kvr", c.monitor), c.shows);
  }
}

TEST(MonitorScenes, TheScenesShownAreEachLoadedOnce) {
  const TextTable table{{"B", "/s/snow.kvr"}, {"C", "/s/default.kvr"}, {"D", "/s/snow.kvr"}, {"E", ""}};
  struct Case {
    std::vector<MonitorId> monitors;
    std::vector<std::string> scenes;
    std::vector<size_t> sceneOfMonitor;
  };
  for (const Case& c : {
           Case{{}, {}, {}},
           Case{{{"A", ""}}, {"/s/default.kvr"}, {0}},
           // An entry naming the default scene shares it with the monitors without one.
           Case{{{"A", ""}, {"B", ""}, {"C", ""}, {"D", ""}}, {"/s/default.kvr", "/s/snow.kvr"}, {0, 1, 0, 1}},
           Case{{{"D", ""}, {"E", ""}, {"A", ""}, {"B", ""}}, {"/s/snow.kvr", "", "/s/default.kvr"}, {0, 1, 2, 0}},
       }) {
    const ShownScenes shown = ScenesShown(table, "/s/default.kvr", c.monitors);
    EXPECT_EQ(shown.scenes, c.scenes);
    EXPECT_EQ(shown.sceneOfMonitor, c.sceneOfMonitor);
  }
}

class MonitorSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterSceneClasses();
    root_ = TestRoot("monitor-settings-");
    std::filesystem::remove_all(root_);
    scenes_ = root_ / "scenes";
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::filesystem::path root_, scenes_;
};

// A file from before the setting reads as no entries; the entries are a
// readable object beside the old values, and what is not a text is passed by.
TEST_F(MonitorSettingsTest, TheTableIsAnObjectOfTextsBesideTheOldValues) {
  Settings settings(root_);
  std::filesystem::create_directories(settings.File().parent_path());
  std::ofstream(settings.File()) << R"({"\"PicPos\"": 0, "Scene": "/s/rain.kvr"})";
  EXPECT_TRUE(settings.Get(kMonitorScenes).empty());

  ASSERT_TRUE(SetMonitorScene(settings, "HDMI-1", "/s/snow.kvr"));
  ASSERT_TRUE(SetMonitorScene(settings, "Maker Model 27 (DP-3)", ""));
  const auto stored = nlohmann::json::parse(FileText(settings.File()));
  EXPECT_EQ(stored["Monitor scenes"], (nlohmann::json{{"HDMI-1", "/s/snow.kvr"}, {"Maker Model 27 (DP-3)", ""}}));
  EXPECT_EQ(stored["Scene"], "/s/rain.kvr");
  EXPECT_EQ(Settings(root_).Get(kPicPos), 0);

  // Another process's change shows at once.
  ASSERT_TRUE(SetMonitorScene(*std::make_unique<Settings>(root_), "HDMI-1", "/s/dusk.kvr"));
  EXPECT_EQ(settings.Get(kMonitorScenes).at("HDMI-1"), "/s/dusk.kvr");

  for (const char* damaged : {R"({"Monitor scenes": ["HDMI-1", "/s/snow.kvr"]})",
                              R"({"Monitor scenes": "/s/snow.kvr"})", R"({"Monitor scenes": {"HDMI-1": 3}})"}) {
    std::ofstream(settings.File()) << damaged;
    EXPECT_TRUE(settings.Get(kMonitorScenes).empty()) << damaged;
  }
  std::ofstream(settings.File()) << R"({"Monitor scenes": {"HDMI-1": 3, "DP-1": "/s/rain.kvr"}})";
  EXPECT_EQ(settings.Get(kMonitorScenes), (TextTable{{"DP-1", "/s/rain.kvr"}}));
}

// Choosing for one monitor leaves the default and the other monitors alone;
// choosing for all makes every monitor show it; removing a scene sends the
// monitors that showed it back to the default.
TEST_F(MonitorSettingsTest, ChoosingForOneMonitorOrForAllAndRemoving) {
  WriteBytes(root_ / "in" / "rain.kvr", WriteDocument(MakeSampleDocument()));
  SceneDocument other = MakeSampleDocument();
  other.root->Slides().resize(1);
  WriteBytes(root_ / "in" / "snow.kvr", WriteDocument(other));
  Settings settings(root_);
  std::string error;
  ASSERT_TRUE(ChooseScene(root_ / "in" / "rain.kvr", settings, scenes_, &error)) << error;
  const auto snow = ChooseScene(root_ / "in" / "snow.kvr", settings, scenes_, &error, "HDMI-1");
  ASSERT_TRUE(snow) << error;
  ASSERT_TRUE(ChooseScene(root_ / "in" / "snow.kvr", settings, scenes_, &error, "DP-1")) << error;
  EXPECT_EQ(snow->copy, scenes_ / "snow.kvr");
  EXPECT_EQ(settings.Get(kScene), (scenes_ / "rain.kvr").string());
  EXPECT_EQ(settings.Get(kMonitorScenes),
            (TextTable{{"DP-1", (scenes_ / "snow.kvr").string()}, {"HDMI-1", (scenes_ / "snow.kvr").string()}}));

  bool fellBack = true;
  std::vector<std::string> monitorsFellBack;
  ASSERT_TRUE(RemoveLibraryScene(scenes_ / "snow.kvr", settings, &fellBack, &monitorsFellBack, &error)) << error;
  EXPECT_FALSE(fellBack);
  EXPECT_EQ(monitorsFellBack, (std::vector<std::string>{"DP-1", "HDMI-1"}));
  EXPECT_TRUE(settings.Get(kMonitorScenes).empty());
  EXPECT_EQ(SceneOfMonitor(settings.Get(kMonitorScenes), settings.Get(kScene), {"HDMI-1", ""}),
            (scenes_ / "rain.kvr").string());

  ASSERT_TRUE(ChooseScene(root_ / "in" / "snow.kvr", settings, scenes_, &error, "HDMI-1")) << error;
  ASSERT_TRUE(ChooseScene(root_ / "in" / "rain.kvr", settings, scenes_, &error)) << error;
  EXPECT_TRUE(settings.Get(kMonitorScenes).empty());
  EXPECT_EQ(settings.Get(kScene), (scenes_ / "rain.kvr").string());
}

// The player's command with `environment` and the test's own folders under
// `root`: its exit status and its output.
std::pair<int, std::string> RunGlimmerdeck(const std::string& environment, const std::filesystem::path& root,
                                           const std::string& arguments) {
  const std::string command = "env " + environment + " XDG_DATA_HOME='" + (root / "data").string() +
                              "' XDG_CONFIG_HOME='" + (root / "config").string() + "' XDG_RUNTIME_DIR='" +
                              root.string() + "' '" + GD_PLAYER_EXECUTABLE + "' " + arguments + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string output;
  std::array<char, 4096> buffer;
  for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;) output.append(buffer.data(), n);
  const int status = pclose(pipe.release());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The commands on a desktop with the monitors LEFT and RIGHT: a scene for
// one of them, one for a monitor not plugged in (taken, and said so), and
// the list of what each monitor shows.
class MonitorCommandTest : public test::XServerTest {
 protected:
  MonitorCommandTest() : XServerTest(256, 96) {}
  void SetUp() override {
    XServerTest::SetUp();
    if (!Ready()) return;
    RegisterSceneClasses();
    root_ = TestRoot("monitor-command-");
    std::filesystem::remove_all(root_);
    test::SetMonitor(display_, "LEFT", 0, 0, 128, 96, true, true);
    test::SetMonitor(display_, "RIGHT", 128, 0, 128, 96, false, false);
  }
  void TearDown() override {
    std::filesystem::remove_all(root_);
    XServerTest::TearDown();
  }

  std::pair<int, std::string> Glimmerdeck(const std::string& arguments) {
    return RunGlimmerdeck("WAYLAND_DISPLAY= DISPLAY='" + server_->Display() + "'", root_, arguments);
  }

  std::filesystem::path root_;
};

TEST_F(MonitorCommandTest, SetForOneMonitorAndListWhatEachShows) {
  SceneDocument snow = MakeSampleDocument();
  snow.root->Slides().erase(snow.root->Slides().begin());  // its first slide is the sample's second
  WriteBytes(root_ / "in" / "snow.kvr", WriteDocument(snow));
  const std::string file = (root_ / "in" / "snow.kvr").string();

  auto [code, output] = Glimmerdeck("set '" + file + "' --monitor RIGHT");
  ASSERT_EQ(code, 0) << output;
  EXPECT_NE(output.find("The wallpaper of monitor RIGHT is now"), std::string::npos) << output;
  EXPECT_EQ(output.find("connected"), std::string::npos) << output;

  std::tie(code, output) = Glimmerdeck("set '" + file + "' --monitor HDMI-7");
  ASSERT_EQ(code, 0) << output;
  EXPECT_NE(output.find("No monitor HDMI-7 is connected now (connected: LEFT, RIGHT); it shows the scene once it is."),
            std::string::npos)
      << output;

  std::tie(code, output) = Glimmerdeck("list");
  ASSERT_EQ(code, 0) << output;
  const std::string name = SceneName(snow, root_ / "in" / "snow.kvr");
  const std::string carried = ListLibrary({}).front().name;
  const std::string expected = "\nMonitors:\n  LEFT    " + carried + " (the default)\n  RIGHT   " + name +
                               "\n  HDMI-7  " + name + " (not connected)\n";
  EXPECT_NE(output.find(expected), std::string::npos) << output;

  // An empty name is none: refused, with nothing changed.
  std::tie(code, output) = Glimmerdeck("set '" + file + "' --monitor ''");
  EXPECT_NE(code, 0) << output;
  EXPECT_EQ(Settings(root_ / "config").Get(kMonitorScenes).size(), 2u);

  // Taken out of the library, the scene leaves both monitors to the default.
  std::tie(code, output) = Glimmerdeck("remove snow");
  ASSERT_EQ(code, 0) << output;
  EXPECT_NE(output.find("Monitor HDMI-7 shows the default scene again.\nMonitor RIGHT shows the default scene again."),
            std::string::npos)
      << output;
  EXPECT_TRUE(Settings(root_ / "config").Get(kMonitorScenes).empty());
}

// On a Wayland desktop the compositor is asked: each output by its name
// with its description, one more once an output is added; and the command
// names them.
TEST(WaylandMonitors, TheCompositorNamesItsOutputs) {
  SwayServer sway(320, 240);
  if (!sway.Running()) {
    if (sway.Problem().find("not installed") != std::string::npos) GTEST_SKIP() << sway.Problem();
    FAIL() << sway.Problem();
  }
  auto outputs = ReadOutputNames(sway.Display().c_str());
  ASSERT_TRUE(outputs);
  ASSERT_EQ(outputs->size(), 1u);
  EXPECT_EQ(outputs->front().name, "HEADLESS-1");
  EXPECT_FALSE(outputs->front().description.empty());
  ASSERT_TRUE(sway.Command({"create_output"}));
  ASSERT_TRUE(test::WaitFor([&] { return sway.ActiveOutputs().size() == 2; }));
  outputs = ReadOutputNames(sway.Display().c_str());
  ASSERT_TRUE(outputs);
  std::vector<std::string> names;
  for (const OutputName& output : *outputs) names.push_back(output.name);
  EXPECT_EQ(names, sway.ActiveOutputs());
  EXPECT_FALSE(ReadOutputNames("/nonexistent/wayland-socket"));

  const std::filesystem::path root = TestRoot("wayland-monitors-");
  std::filesystem::remove_all(root);
  WriteBytes(root / "in" / "rain.kvr", WriteDocument(MakeSampleDocument()));
  const auto [code, output] = RunGlimmerdeck("DISPLAY= WAYLAND_DISPLAY='" + sway.Display() + "'", root,
                                             "set '" + (root / "in" / "rain.kvr").string() + "' --monitor DP-9");
  EXPECT_EQ(code, 0) << output;
  EXPECT_NE(output.find("No monitor DP-9 is connected now (connected: " + names[0] + ", " + names[1] + ")"),
            std::string::npos)
      << output;
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace gd
