// The glimmerdeck executable on a private Wayland compositor (sway on its
// headless backend), watched from outside: what reaches each output, and
// how the player follows outputs that come and go.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "platform/wayland/OutputNames.h"
#include "tests/host/BandedScene.h"
#include "tests/host/PlayerFixture.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/SwayServer.h"
#include "tools/SampleDocument.h"

namespace gd::test {
namespace {

constexpr int kOutputWidth = 640, kOutputHeight = 480;

// The share of pixels whose channels all lie within `tolerance` of the other picture's.
double ShareAlike(const ScreenPixels& a, const ScreenPixels& b, int tolerance) {
  if (a.rgb.empty() || a.width != b.width || a.height != b.height) return 0;
  size_t alike = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) {
    bool close = true;
    for (int shift : {0, 8, 16}) {
      const int x = static_cast<int>((a.rgb[i] >> shift) & 0xFF), y = static_cast<int>((b.rgb[i] >> shift) & 0xFF);
      close = close && std::abs(x - y) <= tolerance;
    }
    alike += close;
  }
  return static_cast<double>(alike) / static_cast<double>(a.rgb.size());
}

// The part of `picture` from column `left` on, `width` wide.
ScreenPixels Columns(const ScreenPixels& picture, int left, int width) {
  ScreenPixels part;
  part.width = width, part.height = picture.height;
  for (int y = 0; y < picture.height; ++y) {
    const auto row = picture.rgb.begin() + static_cast<long>(y) * picture.width + left;
    part.rgb.insert(part.rgb.end(), row, row + width);
  }
  return part;
}

// The part of `picture` at (x, y), `width` × `height` large.
ScreenPixels Region(const ScreenPixels& picture, int x, int y, int width, int height) {
  ScreenPixels part;
  if (picture.width < x + width || picture.height < y + height) return part;
  part.width = width, part.height = height;
  for (int row = y; row < y + height; ++row) {
    const auto start = picture.rgb.begin() + static_cast<long>(row) * picture.width + x;
    part.rgb.insert(part.rgb.end(), start, start + width);
  }
  return part;
}

// The share of pixels that are light grey or white (a page icon).
double WhiteShare(const ScreenPixels& pixels) {
  size_t white = 0;
  for (const uint32_t rgb : pixels.rgb) {
    if (((rgb >> 16) & 0xFF) > 200 && ((rgb >> 8) & 0xFF) > 200 && (rgb & 0xFF) > 200) ++white;
  }
  return pixels.rgb.empty() ? 0.0 : static_cast<double>(white) / static_cast<double>(pixels.rgb.size());
}

// Whether `picture` is `frame` faded part of the way to black (each
// channel scaled by one factor, between a tenth and nine tenths), as a
// fade between two slides shows it.
bool FadedFrom(const ScreenPixels& picture, const ScreenPixels& frame) {
  const ScreenPixels black{frame.width, frame.height, std::vector<uint32_t>(frame.rgb.size(), 0)};
  const double full = MeanDifference(frame, black), factor = MeanDifference(picture, black) / full;
  if (full <= 0 || factor < 0.1 || factor > 0.9) return false;
  ScreenPixels faded = frame;
  for (uint32_t& rgb : faded.rgb) {
    uint32_t scaled = 0;
    for (int shift : {0, 8, 16}) scaled |= static_cast<uint32_t>(((rgb >> shift) & 0xFF) * factor + 0.5) << shift;
    rgb = scaled;
  }
  return MeanDifference(picture, faded) < 6;
}

class WaylandPlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    sway_ = std::make_unique<SwayServer>(kOutputWidth, kOutputHeight);
    if (!sway_->Running()) {
      // A machine without the compositor cannot run these; one that has it must.
      if (sway_->Problem().find("not installed") != std::string::npos) GTEST_SKIP() << sway_->Problem();
      FAIL() << sway_->Problem();
    }
    std::string pattern = "/tmp/gd-wayland-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    environment_.wayland = sway_->Display();
    environment_.configHome = root_ / "config";
    environment_.temporary = root_ / "tmp";
    environment_.home = root_ / "home";
    for (const auto& folder : {environment_.home, environment_.configHome, environment_.temporary}) {
      std::filesystem::create_directories(folder);
    }
    chmod(environment_.temporary.c_str(), 0700);
    // No dialog over the scene, and every pixel drawn at full scale, as the headless render draws it.
    const auto settings = environment_.configHome / "Quillmere" / "Glimmerdeck Maker";
    std::filesystem::create_directories(settings);
    std::ofstream(settings / "settings.json") << R"({"Show dialog": 0, "Rendering scale": 100})";
  }

  void TearDown() override {
    players_.clear();  // ended before the compositor goes
    sway_.reset();
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  PlayerProcess& Start(const std::vector<std::string>& arguments) {
    const auto log = root_ / ("player-" + std::to_string(players_.size()) + ".log");
    players_.push_back(std::make_unique<PlayerProcess>(environment_, arguments, log));
    return *players_.back();
  }

  int Command(const std::vector<std::string>& arguments) {
    return RunPlayerCommand(environment_, arguments, root_ / "command.log");
  }

  std::string CommandOutput() const {
    std::ifstream in(root_ / "command.log");
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // A document of one still picture: every frame after the fade-in is the same.
  std::filesystem::path StillDocument() {
    const auto json = root_ / "still.json";
    std::ofstream(json) << R"({"slides": [{"name": "Still", "fadeIn": 1, "show": 600, "fadeOut": 1,
      "layer": {"class": "DS_2D_Light", "picture": {"library": "brindle.dll", "id": 5}, "camera": {"enabled": 0}},
      "objects": []}]})";
    const auto document = root_ / "still.kvr";
    EXPECT_EQ(Command({"compose", json.string(), "-o", document.string()}), 0) << CommandOutput();
    return document;
  }

  // The frame the headless renderer draws of `document` at `width` × `height`, after the fade-in.
  ScreenPixels Rendered(const std::filesystem::path& document, int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const auto out = root_ / ("render-" + document.stem().string() + "-" + size);
    EXPECT_EQ(Command({"render", "--document", document.string(), "--size", size, "--seconds", "3", "--fps", "1",
                       "--out", out.string()}),
              0)
        << CommandOutput();
    return PngPixels(out / "frame-00002.png");
  }

  // Waits until `output` shows `expected` (nearly every pixel within a small
  // difference of filtering), or the player ended.
  bool WaitForPicture(PlayerProcess& player, const std::string& output, const ScreenPixels& expected) {
    double share = 0;
    const bool shown = WaitUntil(
        [&] {
          share = ShareAlike(sway_->Screenshot(output), expected, 12);
          return share > 0.97 || !player.Running();
        },
        kWaitTime, 200ms);
    if (share <= 0.97) {
      if (const char* directory = std::getenv("GD_SCREENSHOT_DIR")) {
        sway_->Screenshot(output).WritePng(std::filesystem::path(directory) / ("wayland-" + output + ".png"));
        expected.WritePng(std::filesystem::path(directory) / ("wayland-" + output + "-expected.png"));
      }
    }
    return shown && share > 0.97;
  }

  // A scene of one picture all of colour `rgb` (0xRRGGBB), composed as `name`.kvr.
  std::filesystem::path ColourScene(const std::string& name, uint32_t rgb) {
    const std::vector<uint8_t> bmp = MakeBmp(64, 48, rgb);
    std::ofstream(root_ / (name + ".bmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    std::ofstream(root_ / (name + ".json"))
        << R"({"slides": [{"name": ")" << name
        << R"(", "fadeIn": 1, "show": 1000, "fadeOut": 1, "layer": {"picture": {"file": ")" << name << R"(.bmp"}}}]})";
    const auto scene = root_ / (name + ".kvr");
    EXPECT_EQ(Command({"compose", (root_ / (name + ".json")).string(), "-o", scene.string()}), 0) << CommandOutput();
    return scene;
  }

  // The share of `output`'s pixels that are nearly `rgb`.
  double ColourShare(const std::string& output, uint32_t rgb) {
    const ScreenPixels pixels = sway_->Screenshot(output);
    ScreenPixels colour = pixels;
    std::fill(colour.rgb.begin(), colour.rgb.end(), rgb);
    return ShareAlike(pixels, colour, 40);
  }

  // A banded still scene (see BandedScene), composed.
  std::filesystem::path ComposedBandedScene(const std::string& name, bool turned) {
    const auto scene = BandedScene(root_, name, turned);
    auto json = scene;
    EXPECT_EQ(Command({"compose", json.replace_extension(".json").string(), "-o", scene.string()}), 0)
        << CommandOutput();
    return scene;
  }

  void WriteSettings(const std::string& json) {
    std::ofstream(environment_.configHome / "Quillmere" / "Glimmerdeck Maker" / "settings.json") << json;
  }

  // Adds an output of `width` × `height` at `x` in the layout; its name.
  std::string AddOutput(int width, int height, int x = 2000) {
    const auto before = sway_->ActiveOutputs();
    EXPECT_TRUE(sway_->Command({"create_output"}));
    std::string added;
    WaitUntil(
        [&] {
          for (const std::string& name : sway_->ActiveOutputs()) {
            if (std::find(before.begin(), before.end(), name) == before.end()) added = name;
          }
          return !added.empty();
        },
        kWaitTime);
    EXPECT_TRUE(sway_->Command({"output", added, "resolution", std::to_string(width) + "x" + std::to_string(height),
                                "position", std::to_string(x), "0"}));
    // Sway moves the first output aside for a new one: it goes back to the layout's left edge.
    EXPECT_TRUE(sway_->Command({"output", "HEADLESS-1", "position", "0", "0"}));
    return added;
  }

  // The compositor's node of a visible window whose `key` ("app_id",
  // "name" for its title) is `value`; none when no such window shows.
  std::optional<nlohmann::json> VisibleWindow(const char* key, const std::string& value) {
    std::string tree;
    if (!sway_->Command({"-t", "get_tree"}, &tree)) return std::nullopt;
    std::function<std::optional<nlohmann::json>(const nlohmann::json&)> find =
        [&](const nlohmann::json& node) -> std::optional<nlohmann::json> {
      const auto field = node.value(key, nlohmann::json());
      if (field.is_string() && field == value && node.value("visible", false)) return node;
      for (const char* children : {"nodes", "floating_nodes"}) {
        for (const auto& child : node.value(children, nlohmann::json::array())) {
          if (auto found = find(child)) return found;
        }
      }
      return std::nullopt;
    };
    return find(nlohmann::json::parse(tree, nullptr, false));
  }

  std::unique_ptr<SwayServer> sway_;
  std::filesystem::path root_;
  PlayerEnvironment environment_;
  std::vector<std::unique_ptr<PlayerProcess>> players_;
};

TEST_F(WaylandPlayerTest, SceneFillsTheOutputAsTheHeadlessRenderDrawsIt) {
  const auto document = StillDocument();
  const ScreenPixels expected = Rendered(document, kOutputWidth, kOutputHeight);
  PlayerProcess& player = Start({"--document", document.string()});
  EXPECT_TRUE(WaitForPicture(player, "HEADLESS-1", expected)) << player.Output();
  EXPECT_TRUE(player.Running()) << player.Output();
}

TEST_F(WaylandPlayerTest, OutputsOfTwoSizesEachShowTheWholeScene) {
  const auto document = StillDocument();
  const std::string second = AddOutput(800, 600);
  const ScreenPixels small = Rendered(document, kOutputWidth, kOutputHeight);
  const ScreenPixels large = Rendered(document, 800, 600);
  PlayerProcess& player = Start({"--document", document.string()});
  EXPECT_TRUE(WaitForPicture(player, "HEADLESS-1", small)) << player.Output();
  EXPECT_TRUE(WaitForPicture(player, second, large)) << player.Output();
}

TEST_F(WaylandPlayerTest, OutputAddedWhilePlayingGetsTheScene) {
  const auto document = StillDocument();
  const ScreenPixels expected = Rendered(document, kOutputWidth, kOutputHeight);
  PlayerProcess& player = Start({"--document", document.string()});
  ASSERT_TRUE(WaitForPicture(player, "HEADLESS-1", expected)) << player.Output();
  const std::string second = AddOutput(kOutputWidth, kOutputHeight);
  EXPECT_TRUE(WaitForPicture(player, second, expected)) << player.Output();
  EXPECT_TRUE(WaitForPicture(player, "HEADLESS-1", expected)) << player.Output();
}

TEST_F(WaylandPlayerTest, OutputRemovedWhilePlayingLeavesThePlayerPlaying) {
  const auto document = StillDocument();
  const ScreenPixels expected = Rendered(document, kOutputWidth, kOutputHeight);
  const std::string second = AddOutput(kOutputWidth, kOutputHeight);
  PlayerProcess& player = Start({"--document", document.string()});
  ASSERT_TRUE(WaitForPicture(player, second, expected)) << player.Output();
  ASSERT_TRUE(sway_->Command({"output", second, "disable"}));
  // Sway 1.7's headless backend fails to commit a disabled output ("Failed
  // to commit output" in its log): the output then stays, and there is
  // nothing to watch.
  if (!WaitUntil([&] { return sway_->ActiveOutputs().size() == 1; }, 2s)) {
    GTEST_SKIP() << "this sway cannot take a headless output away";
  }
  EXPECT_TRUE(WaitForPicture(player, "HEADLESS-1", expected)) << player.Output();
  ASSERT_TRUE(sway_->Command({"output", second, "enable"}));
  EXPECT_TRUE(WaitForPicture(player, second, expected)) << player.Output();
  EXPECT_TRUE(player.Running()) << player.Output();
}

TEST_F(WaylandPlayerTest, ScaledOutputIsDrawnAtItsFullPixels) {
  // At scale 2 the output is 320 × 240 in the layout; the buffer has its 640 × 480 pixels.
  ASSERT_TRUE(sway_->Command({"output", "HEADLESS-1", "scale", "2"}));
  const auto document = StillDocument();
  const ScreenPixels expected = Rendered(document, kOutputWidth, kOutputHeight);
  PlayerProcess& player = Start({"--document", document.string()});
  EXPECT_TRUE(WaitForPicture(player, "HEADLESS-1", expected)) << player.Output();
}

TEST_F(WaylandPlayerTest, SpanningShowsOneSceneAcrossTheOutputs) {
  WriteSettings(R"({"Show dialog": 0, "Rendering scale": 100, "Span monitors": 1})");
  const auto document = StillDocument();
  const std::string second = AddOutput(kOutputWidth, kOutputHeight, kOutputWidth);
  const ScreenPixels whole = Rendered(document, 2 * kOutputWidth, kOutputHeight);
  PlayerProcess& player = Start({"--document", document.string()});
  EXPECT_TRUE(WaitForPicture(player, "HEADLESS-1", Columns(whole, 0, kOutputWidth))) << player.Output();
  EXPECT_TRUE(WaitForPicture(player, second, Columns(whole, kOutputWidth, kOutputWidth))) << player.Output();
}

// Each output's pixels are its own scene's as `render` plays it headless,
// and not the other scene's: the output with an entry (by its name, or by
// its description) shows its scene, the other one the default. The second
// case gives the first output (the player's own scene, with the sound) the
// entry, so the default plays beside it.
TEST_F(WaylandPlayerTest, EachOutputShowsItsOwnSceneAsItRendersHeadless) {
  const std::string second = AddOutput(kOutputWidth, kOutputHeight);
  const auto plain = ComposedBandedScene("plain", false), turned = ComposedBandedScene("turned", true);
  const ScreenPixels plainFrame = Rendered(plain, kOutputWidth, kOutputHeight);
  const ScreenPixels turnedFrame = Rendered(turned, kOutputWidth, kOutputHeight);
  std::string firstDescription;
  for (const OutputName& output : ReadOutputNames(sway_->Display().c_str()).value_or(std::vector<OutputName>{})) {
    if (output.name == "HEADLESS-1") firstDescription = output.description;
  }
  ASSERT_FALSE(firstDescription.empty());
  const struct {
    std::string entry, withEntry, without;
  } cases[] = {{second, second, "HEADLESS-1"}, {firstDescription, "HEADLESS-1", second}};
  for (const auto& c : cases) {
    SCOPED_TRACE("entry " + c.entry);
    WriteSettings(R"({"Show dialog": 0, "Rendering scale": 100, "Scene": ")" + plain.string() +
                  R"(", "Monitor scenes": {")" + c.entry + R"(": ")" + turned.string() + R"("}})");
    PlayerProcess& player = Start({});
    const auto difference = [&](const std::string& output, const ScreenPixels& frame) {
      return MeanDifference(sway_->Screenshot(output), frame);
    };
    // Within a few levels of its own render (filtering may round apart).
    EXPECT_TRUE(WaitUntil(
        [&] {
          return (difference(c.withEntry, turnedFrame) < 3 && difference(c.without, plainFrame) < 3) ||
                 !player.Running();
        },
        kStartTime, 200ms))
        << player.Output() << " with the entry " << difference(c.withEntry, turnedFrame) << ", without "
        << difference(c.without, plainFrame);
    EXPECT_GT(difference(c.withEntry, plainFrame), 20);
    EXPECT_GT(difference(c.without, turnedFrame), 20);
    if (const char* directory = std::getenv("GD_SCREENSHOT_DIR")) {
      sway_->Screenshot().WritePng(std::filesystem::path(directory) / ("wayland-scenes-" + c.withEntry + ".png"));
    }
    ASSERT_EQ(Command({"--quit"}), 0) << CommandOutput();
    EXPECT_EQ(player.Wait(kWaitTime), 0) << player.Output();
  }
}

// An output plugged in while the player plays shows the scene its entry
// names (kept from before it was there), and the first output keeps the default.
TEST_F(WaylandPlayerTest, AnOutputPluggedInWhilePlayingShowsItsOwnScene) {
  const auto plain = ComposedBandedScene("plain", false), turned = ComposedBandedScene("turned", true);
  const ScreenPixels plainFrame = Rendered(plain, kOutputWidth, kOutputHeight);
  const ScreenPixels turnedFrame = Rendered(turned, kOutputWidth, kOutputHeight);
  // Sway names the outputs it makes in turn.
  WriteSettings(R"({"Show dialog": 0, "Rendering scale": 100, "Scene": ")" + plain.string() +
                R"(", "Monitor scenes": {"HEADLESS-2": ")" + turned.string() + R"("}})");
  PlayerProcess& player = Start({});
  const auto difference = [&](const std::string& output, const ScreenPixels& frame) {
    return MeanDifference(sway_->Screenshot(output), frame);
  };
  ASSERT_TRUE(
      WaitUntil([&] { return difference("HEADLESS-1", plainFrame) < 3 || !player.Running(); }, kStartTime, 200ms))
      << player.Output();
  ASSERT_EQ(AddOutput(kOutputWidth, kOutputHeight), "HEADLESS-2");
  EXPECT_TRUE(
      WaitUntil([&] { return difference("HEADLESS-2", turnedFrame) < 3 && difference("HEADLESS-1", plainFrame) < 3; },
                kWaitTime, 200ms))
      << player.Output() << " new output " << difference("HEADLESS-2", turnedFrame);
  ASSERT_EQ(Command({"--quit"}), 0) << CommandOutput();
  EXPECT_EQ(player.Wait(kWaitTime), 0) << player.Output();
}

// `set --monitor NAME` changes only that output's scene, with a fade (a cut
// fails), first for the second output and then for the first, whose scene
// is the player's own; the other output keeps its picture all along. The
// second output's old scene goes on on the first, so there the new one
// only fades in from black; the first one's old scene, no longer shown
// elsewhere, dims before its new one comes.
TEST_F(WaylandPlayerTest, ASetForOneOutputChangesOnlyThatOutput) {
  environment_.dataHome = root_ / "data";
  const std::string second = AddOutput(kOutputWidth, kOutputHeight);
  const auto plain = ComposedBandedScene("plain", false), turned = ComposedBandedScene("turned", true);
  const auto still = StillDocument();
  const ScreenPixels plainFrame = Rendered(plain, kOutputWidth, kOutputHeight);
  const ScreenPixels turnedFrame = Rendered(turned, kOutputWidth, kOutputHeight);
  const ScreenPixels stillFrame = Rendered(still, kOutputWidth, kOutputHeight);
  WriteSettings(R"({"Show dialog": 0, "Rendering scale": 100, "Scene": ")" + plain.string() + R"("})");
  PlayerProcess& player = Start({});
  const auto difference = [&](const std::string& output, const ScreenPixels& frame) {
    return MeanDifference(sway_->Screenshot(output), frame);
  };
  ASSERT_TRUE(WaitUntil(
      [&] {
        return (difference("HEADLESS-1", plainFrame) < 3 && difference(second, plainFrame) < 3) || !player.Running();
      },
      kStartTime, 200ms))
      << player.Output();
  const struct {
    std::string changed;
    std::filesystem::path scene;
    const ScreenPixels& to;
    const ScreenPixels& faded;  // the frame seen part of the way to black
    std::string kept;
    const ScreenPixels& keptFrame;
  } steps[] = {{second, turned, turnedFrame, turnedFrame, "HEADLESS-1", plainFrame},
               {"HEADLESS-1", still, stillFrame, plainFrame, second, turnedFrame}};
  for (const auto& step : steps) {
    SCOPED_TRACE("set for " + step.changed);
    ASSERT_EQ(Command({"set", step.scene.string(), "--monitor", step.changed}), 0) << CommandOutput();
    double keptDifference = 0;
    bool faded = false;
    EXPECT_TRUE(WaitUntil(
        [&] {
          const ScreenPixels changed = sway_->Screenshot(step.changed);
          faded = faded || FadedFrom(changed, step.faded);
          keptDifference = std::max(keptDifference, difference(step.kept, step.keptFrame));
          return (faded && MeanDifference(changed, step.to) < 3) || !player.Running();
        },
        kWaitTime, 10ms))
        << player.Output();
    EXPECT_TRUE(faded);
    EXPECT_LT(keptDifference, 3);
  }
  ASSERT_EQ(Command({"--quit"}), 0) << CommandOutput();
  EXPECT_EQ(player.Wait(kWaitTime), 0) << player.Output();
}

// Another client's window on the compositor, as long as the object lives.
class ToplevelClient {
 public:
  ToplevelClient(const std::string& display, const char* state) {
    pid_ = fork();
    if (pid_ == 0) {
      setenv("WAYLAND_DISPLAY", display.c_str(), 1);
      execl(GD_TOPLEVEL_CLIENT, GD_TOPLEVEL_CLIENT, state, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~ToplevelClient() { Close(); }
  ToplevelClient(const ToplevelClient&) = delete;
  ToplevelClient& operator=(const ToplevelClient&) = delete;
  void Close() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// Sway tells of fullscreen windows; it keeps no window maximized (it tiles them).
TEST_F(WaylandPlayerTest, AnotherClientsFullscreenWindowPausesAndItsClosingResumes) {
  const auto document = StillDocument();
  PlayerProcess& player = Start({"--document", document.string(), "--stats"});
  ASSERT_TRUE(WaitForPicture(player, "HEADLESS-1", Rendered(document, kOutputWidth, kOutputHeight))) << player.Output();
  auto said = [&](const char* line) {
    return WaitUntil([&] { return player.Output().find(line) != std::string::npos || !player.Running(); }, kWaitTime) &&
           player.Running();
  };
  ToplevelClient window(sway_->Display(), "fullscreen");
  EXPECT_TRUE(said("glimmerdeck: paused: windows cover the screen")) << player.Output();
  window.Close();
  EXPECT_TRUE(said("glimmerdeck: playing again")) << player.Output();
}

// Under another client's fullscreen window the compositor takes no frames
// from the wallpaper: after a while the player stops drawing and waking up
// (here with the pause rule for fullscreen windows off), and plays on once
// the window is gone.
TEST_F(WaylandPlayerTest, AnOutputNobodySeesIsNotDrawnOn) {
  WriteSettings(R"({"Show dialog": 0, "Pause fullscreen": 0})");
  PlayerProcess& player = Start({"--stats"});  // the carried scene, which moves
  // The periodic statistics lines after the first `skip`, until one answers `wanted`.
  auto waitForLine = [&](size_t skip, const std::function<bool(const std::string&)>& wanted) -> size_t {
    size_t found = 0;
    WaitUntil(
        [&] {
          std::istringstream lines(player.Output());
          size_t count = 0;
          for (std::string line; std::getline(lines, line);) {
            if (line.rfind("glimmerdeck stats (last", 0) != 0) continue;
            if (++count > skip && wanted(line)) {
              found = count;
              return true;
            }
          }
          return !player.Running();
        },
        kStartTime);
    return found;
  };
  const size_t first = waitForLine(0, [](const std::string&) { return true; });
  ASSERT_GT(first, 0u) << player.Output();
  ToplevelClient window(sway_->Display(), "fullscreen");
  // A whole stretch of the statistics without a frame or a wakeup.
  const size_t still = waitForLine(first, [](const std::string& line) {
    return line.find("): 0 frames,") != std::string::npos && line.find(" 0.0 wakeups/s") != std::string::npos;
  });
  ASSERT_GT(still, 0u) << player.Output();
  window.Close();
  // Frames again once the compositor takes them.
  const size_t drawing =
      waitForLine(still, [](const std::string& line) { return line.find("): 0 frames,") == std::string::npos; });
  EXPECT_GT(drawing, 0u) << player.Output();
}

TEST_F(WaylandPlayerTest, PauseResumeAndQuitReachTheWaylandPlayer) {
  const auto document = StillDocument();
  const ScreenPixels expected = Rendered(document, kOutputWidth, kOutputHeight);
  PlayerProcess& player = Start({"--document", document.string()});
  ASSERT_TRUE(WaitForPicture(player, "HEADLESS-1", expected)) << player.Output();

  // Paused, the player's surfaces go: the compositor's own background shows.
  ASSERT_EQ(Command({"--pause"}), 0) << CommandOutput();
  EXPECT_TRUE(WaitUntil([&] { return ShareAlike(sway_->Screenshot("HEADLESS-1"), expected, 12) < 0.5; }, kWaitTime));
  ASSERT_EQ(Command({"--resume"}), 0) << CommandOutput();
  EXPECT_TRUE(WaitForPicture(player, "HEADLESS-1", expected)) << player.Output();

  ASSERT_EQ(Command({"--quit"}), 0) << CommandOutput();
  EXPECT_EQ(player.Wait(kWaitTime), 0) << player.Output();
  // With nobody listening any more, a command says so.
  EXPECT_EQ(Command({"--pause"}), 1);
  EXPECT_NE(CommandOutput().find("no player is running"), std::string::npos) << CommandOutput();
}

// The scene rotation on Wayland: every "minute" (three seconds here) of
// playing, the next library scene, and "Scene" follows it.
TEST_F(WaylandPlayerTest, TheRotationChangesTheScene) {
  environment_.dataHome = root_ / "data";
  environment_.minuteMs = "3000";
  ASSERT_EQ(Command({"add", ColourScene("blue", 0x0000FF).string(), ColourScene("green", 0x00FF00).string()}), 0)
      << CommandOutput();
  const auto kept = environment_.dataHome / "glimmerdeck" / "scenes";
  WriteSettings(R"({"Show dialog": 0, "Rendering scale": 100, "Rotation minutes": 1, "Scene": ")" +
                (kept / "blue.kvr").string() + R"("})");
  // The share of the output's pixels that are nearly `rgb`.
  auto share = [&](uint32_t rgb) { return ColourShare("HEADLESS-1", rgb); };
  PlayerProcess& player = Start({});
  ASSERT_TRUE(WaitUntil([&] { return share(0x0000FF) > 0.9 || !player.Running(); }, kStartTime, 100ms))
      << player.Output();
  EXPECT_TRUE(WaitUntil([&] { return share(0x00FF00) > 0.9; }, kWaitTime, 100ms)) << player.Output();
  std::ifstream in(environment_.configHome / "Quillmere" / "Glimmerdeck Maker" / "settings.json");
  const std::string settings{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(settings.find((kept / "green.kvr").string()), std::string::npos) << settings;
  ASSERT_EQ(Command({"--quit"}), 0) << CommandOutput();
  EXPECT_EQ(player.Wait(kWaitTime), 0) << player.Output();
}

// With "Rotation per monitor" each output, both showing blue, goes on from
// its own scene to one no other output gets: in turn, the first output
// takes green (the next after blue), the second the next free one, red.
TEST_F(WaylandPlayerTest, TheRotationPerMonitorGivesEachOutputItsNextScene) {
  environment_.dataHome = root_ / "data";
  environment_.minuteMs = "3000";
  const std::string second = AddOutput(kOutputWidth, kOutputHeight);
  ASSERT_EQ(Command({"add", ColourScene("blue", 0x0000FF).string(), ColourScene("green", 0x00FF00).string(),
                     ColourScene("red", 0xFF0000).string()}),
            0)
      << CommandOutput();
  const auto kept = environment_.dataHome / "glimmerdeck" / "scenes";
  WriteSettings(R"({"Show dialog": 0, "Rendering scale": 100, "Rotation minutes": 1, "Rotation per monitor": 1,
                   "Scene": ")" +
                (kept / "blue.kvr").string() + R"("})");
  PlayerProcess& player = Start({});
  ASSERT_TRUE(WaitUntil(
      [&] {
        return (ColourShare("HEADLESS-1", 0x0000FF) > 0.9 && ColourShare(second, 0x0000FF) > 0.9) || !player.Running();
      },
      kStartTime, 100ms))
      << player.Output();
  EXPECT_TRUE(
      WaitUntil([&] { return ColourShare("HEADLESS-1", 0x00FF00) > 0.9 && ColourShare(second, 0xFF0000) > 0.9; },
                kWaitTime, 100ms))
      << player.Output();
  ASSERT_EQ(Command({"--quit"}), 0) << CommandOutput();
  EXPECT_EQ(player.Wait(kWaitTime), 0) << player.Output();
}

// A scene that cannot be played says so in a message box on the Wayland
// desktop too, as on X11, and a logout does not wait for it to be closed.
TEST_F(WaylandPlayerTest, ADamagedSceneSaysSoInAMessageBoxUntilTheSessionEnds) {
  const auto damaged = root_ / "damaged.kvr";
  std::ofstream(damaged, std::ios::binary) << "KVR v 4.0.0 and then nothing that reads";
  PlayerProcess& player = Start({"--document", damaged.string()});
  EXPECT_TRUE(WaitUntil([&] { return VisibleWindow("name", "Glimmerdeck Manager") || !player.Running(); }, kWaitTime))
      << player.Output();
  EXPECT_TRUE(player.Running()) << player.Output();
  player.Signal(SIGTERM);
  EXPECT_EQ(player.Wait(30s), 1) << player.Output();
  EXPECT_NE(player.Output().find("Cannot open file: Wrong file format."), std::string::npos) << player.Output();
}

TEST_F(WaylandPlayerTest, SecondStartEndsTheFirst) {
  const auto document = StillDocument();
  const ScreenPixels expected = Rendered(document, kOutputWidth, kOutputHeight);
  PlayerProcess& first = Start({"--document", document.string()});
  ASSERT_TRUE(WaitForPicture(first, "HEADLESS-1", expected)) << first.Output();
  PlayerProcess& second = Start({"--document", document.string()});
  EXPECT_EQ(first.Wait(kStartTime), 0) << first.Output();
  EXPECT_TRUE(WaitForPicture(second, "HEADLESS-1", expected)) << second.Output();
  EXPECT_TRUE(second.Running()) << second.Output();
}

// A compositor without the layer shell (weston's headless backend): the
// player plays through X11 where there is a display, and otherwise says why
// it cannot play, naming both.
class WithoutLayerShellTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = "/tmp/gd-weston-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    chmod(root_.c_str(), 0700);
    const std::string runtime = root_.string(), log = (root_ / "weston.log").string();
    pid_ = fork();
    if (pid_ == 0) {
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("DISPLAY");
      freopen(log.c_str(), "w", stdout);
      freopen(log.c_str(), "w", stderr);
      execlp("weston", "weston", "--backend=headless-backend.so", "--socket=weston-test", "--idle-time=0",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    socket_ = root_ / "weston-test";
    const bool up = WaitUntil(
        [&] { return std::filesystem::exists(socket_) || waitpid(pid_, nullptr, WNOHANG) == pid_; }, kStartTime);
    if (!up || !std::filesystem::exists(socket_)) {
      pid_ = -1;
      GTEST_SKIP() << "weston's headless backend could not be started";
    }
    environment_.wayland = socket_.string();
    environment_.configHome = root_ / "config";
    environment_.temporary = root_ / "tmp";
    std::filesystem::create_directories(environment_.temporary);
    chmod(environment_.temporary.c_str(), 0700);
  }

  void TearDown() override {
    if (pid_ > 0) kill(pid_, SIGTERM), waitpid(pid_, nullptr, 0);
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  std::string Run(const std::vector<std::string>& arguments, int* code) {
    *code = RunPlayerCommand(environment_, arguments, root_ / "command.log");
    std::ifstream in(root_ / "command.log");
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::filesystem::path root_, socket_;
  pid_t pid_ = -1;
  PlayerEnvironment environment_;
};

TEST_F(WithoutLayerShellTest, WithoutAnXDisplayTheErrorNamesBoth) {
  int code = 0;
  const std::string output = Run({}, &code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(output.find("offers no layer shell"), std::string::npos) << output;
  EXPECT_NE(output.find("DISPLAY is (unset)"), std::string::npos) << output;
}

TEST_F(WithoutLayerShellTest, WithAnXDisplayThePlayerGoesToX11) {
  XvfbServer x(kOutputWidth, kOutputHeight);
  ASSERT_TRUE(x.Running());
  environment_.display = x.Display();
  // The X11 path says once that its pause rules see only X11 windows, then plays.
  PlayerProcess player(environment_, {}, root_ / "player.log");
  EXPECT_TRUE(
      WaitUntil([&] { return player.Output().find("see only X11 windows") != std::string::npos || !player.Running(); },
                kStartTime));
  EXPECT_TRUE(player.Running()) << player.Output();
  // Reached through the same command socket as on Wayland, once it listens.
  EXPECT_TRUE(WaitUntil(
      [&] { return std::filesystem::exists(environment_.temporary / "glimmerdeck-player.sock") || !player.Running(); },
      kStartTime));
  int code = 0;
  EXPECT_EQ((Run({"--quit"}, &code), code), 0);
  EXPECT_EQ(player.Wait(kWaitTime), 0) << player.Output();
}

// A client of the test's compositor run from `arguments` (the program
// first), its standard input a pipe the test writes to and its output in
// `log`; ended with the object.
class ClientProcess {
 public:
  ClientProcess(const std::string& display, const std::vector<std::string>& arguments, const std::filesystem::path& log)
      : log_(log) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      setenv("WAYLAND_DISPLAY", display.c_str(), 1);
      dup2(fds[0], 0);
      close(fds[1]);
      freopen(log.c_str(), "w", stdout);
      std::vector<char*> argv;
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(fds[0]);
    input_ = fds[1];
  }
  ~ClientProcess() {
    if (input_ >= 0) close(input_);
    if (pid_ > 0) kill(pid_, SIGTERM), waitpid(pid_, nullptr, 0);
  }
  ClientProcess(const ClientProcess&) = delete;
  ClientProcess& operator=(const ClientProcess&) = delete;

  void Say(const std::string& line) {
    const std::string text = line + "\n";
    EXPECT_EQ(write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  std::string Output() const {
    std::ifstream in(log_);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Waits until the output holds `line` `times` times.
  bool Said(const std::string& line, int times = 1) {
    return WaitUntil(
        [&] {
          const std::string output = Output();
          int found = 0;
          for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) ++found;
          return found >= times;
        },
        kWaitTime);
  }

 private:
  std::filesystem::path log_;
  pid_t pid_ = -1;
  int input_ = -1;
};

// The desktop icons on Wayland, with a tray of ours on a private session
// bus (a StatusNotifierWatcher that clicks the tray menu), a pointer of ours
// (a virtual pointer) and a desktop folder holding notes.txt in the first
// cell (the own icons off), opened by a stand-in opener that notes what it
// was asked to open.
class WaylandIconsTest : public WaylandPlayerTest {
 protected:
  void SetUp() override {
    WaylandPlayerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_FALSE(bus_.Address().empty());
    if (const char* kept = std::getenv("DBUS_SESSION_BUS_ADDRESS")) keptBus_ = kept;
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_.Address().c_str(), 1);
    tray_ =
        std::make_unique<ClientProcess>(sway_->Display(), std::vector<std::string>{GD_TRAY_HOST}, root_ / "tray.log");
    ASSERT_TRUE(tray_->Said("ready")) << tray_->Output();
    // The seat has a pointer before the player binds it, as a real one has.
    pointer_ = std::make_unique<ClientProcess>(sway_->Display(), std::vector<std::string>{GD_POINTER_CLIENT, "hold"},
                                               root_ / "pointer.log");
    WriteSettings(R"({"Show dialog": 0, "Rendering scale": 100, "Desktop home": 0, "Desktop trash": 0})");
    std::filesystem::create_directories(environment_.home / "Desktop");
    std::ofstream(environment_.home / "Desktop" / "notes.txt") << "hello";
    const auto programs = root_ / "programs";
    std::filesystem::create_directories(programs);
    std::ofstream(programs / "xdg-open") << "#!/bin/sh\necho \"$@\" > '" << Opened().string() << "'\n";
    chmod((programs / "xdg-open").c_str(), 0755);
    environment_.programs = programs;
  }

  void TearDown() override {
    players_.clear();
    tray_.reset();
    pointer_.reset();
    keptBus_.empty() ? unsetenv("DBUS_SESSION_BUS_ADDRESS") : setenv("DBUS_SESSION_BUS_ADDRESS", keptBus_.c_str(), 1);
    WaylandPlayerTest::TearDown();
  }

  std::filesystem::path Opened() const { return root_ / "opened.txt"; }
  // What the opener was asked to open, once it was.
  std::string OpenedLine() {
    std::string line;
    WaitUntil(
        [&] {
          std::ifstream in(Opened());
          return std::getline(in, line) && !line.empty();
        },
        kWaitTime);
    return line;
  }

  // The pointer moves and clicks as `steps` say (see pointer_client), on the output's layout.
  void PointerDoes(const std::vector<std::string>& steps) {
    std::vector<std::string> arguments{GD_POINTER_CLIENT, std::to_string(kOutputWidth), std::to_string(kOutputHeight)};
    arguments.insert(arguments.end(), steps.begin(), steps.end());
    // A log of its own: "done" in it is this run's.
    ClientProcess client(sway_->Display(), arguments, root_ / ("steps-" + std::to_string(++pointerRuns_) + ".log"));
    EXPECT_TRUE(WaitUntil([&] { return client.Output().find("done") != std::string::npos; }, kWaitTime))
        << client.Output();
  }

  // The tray menu's switch of the icons, clicked.
  void ClickShowIcons() {
    tray_->Say("Show desktop icons");
    EXPECT_TRUE(tray_->Said("clicked Show desktop icons", ++trayClicks_)) << tray_->Output();
  }

  // The first cell's page icon, top left (y 16), or the empty cell below it (y 116).
  double IconWhiteShare(int y) { return WhiteShare(Region(sway_->Screenshot("HEADLESS-1"), 42, y, 28, 38)); }

  // Starts the player on the still scene, waits for it, and turns the icons on from the tray.
  PlayerProcess& StartWithIcons() {
    const auto document = StillDocument();
    scene_ = Rendered(document, kOutputWidth, kOutputHeight);
    PlayerProcess& player = Start({"--document", document.string()});
    EXPECT_TRUE(WaitForPicture(player, "HEADLESS-1", scene_)) << player.Output();
    ClickShowIcons();
    EXPECT_TRUE(WaitUntil([&] { return IconWhiteShare(16) > 0.4 || !player.Running(); }, kWaitTime)) << player.Output();
    return player;
  }

  PrivateBus bus_;
  std::string keptBus_;
  std::unique_ptr<ClientProcess> tray_, pointer_;
  int pointerRuns_ = 0, trayClicks_ = 0;
  ScreenPixels scene_;
};

// Off at first; turned on from the tray they show where the X11 player
// puts them and take the pointer: a click selects the icon, a double click
// opens it. Turned off again, the scene shows alone.
TEST_F(WaylandIconsTest, TurnedOnFromTheTrayTheyShowAndTakeThePointer) {
  const auto document = StillDocument();
  const ScreenPixels scene = Rendered(document, kOutputWidth, kOutputHeight);
  PlayerProcess& player = Start({"--document", document.string()});
  // Off at first: the scene alone, the first cell included, and a double
  // click there opens nothing.
  ASSERT_TRUE(WaitForPicture(player, "HEADLESS-1", scene)) << player.Output();
  PointerDoes({"56,32", "click", "click"});

  ClickShowIcons();
  ASSERT_TRUE(WaitUntil([&] { return IconWhiteShare(16) > 0.4 || !player.Running(); }, kWaitTime)) << player.Output();
  EXPECT_LT(IconWhiteShare(116), 0.15);
  EXPECT_FALSE(std::filesystem::exists(Opened()));

  // A click selects the icon: its label is drawn highlighted. (The pointer
  // comes from elsewhere: the compositor finds the surface that takes it
  // when it moves; its cursor is drawn above the label.)
  const auto label = [&] { return Region(sway_->Screenshot("HEADLESS-1"), 20, 62, 72, 18); };
  const ScreenPixels unselected = label();
  PointerDoes({"320,300", "56,32", "click"});
  EXPECT_TRUE(WaitUntil([&] { return label().ShareChangedFrom(unselected) > 0.3; }, kWaitTime)) << player.Output();

  // A double click opens the file with the user's opener.
  PointerDoes({"56,32", "click", "click"});
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(Opened()); }, kWaitTime)) << player.Output();
  EXPECT_EQ(OpenedLine(), (environment_.home / "Desktop" / "notes.txt").string());

  // Turned off again: the scene alone.
  ClickShowIcons();
  EXPECT_TRUE(WaitForPicture(player, "HEADLESS-1", scene)) << player.Output();
  EXPECT_TRUE(player.Running()) << player.Output();
}

// A right click on an icon opens its menu, a window of its own that the
// compositor places; the menu's first item, "Open", opens the file.
TEST_F(WaylandIconsTest, ARightClickOpensTheIconsMenu) {
  PlayerProcess& player = StartWithIcons();
  PointerDoes({"320,300", "56,32", "right"});
  // The menu's place on the output, from the compositor's tree.
  int x = -1, y = -1;  // its top left corner
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto menu = VisibleWindow("app_id", "glimmerdeck");
        if (menu) x = (*menu)["rect"]["x"].get<int>(), y = (*menu)["rect"]["y"].get<int>();
        return menu || !player.Running();
      },
      kWaitTime))
      << player.Output();
  ASSERT_GE(x, 0) << player.Output();
  // Drawn (a light menu), it takes the click on its first item.
  EXPECT_TRUE(
      WaitUntil([&] { return WhiteShare(Region(sway_->Screenshot("HEADLESS-1"), x, y, 100, 100)) > 0.5; }, kWaitTime));
  // The pointer goes up the menu to "Open", as a hand does: a menu takes no
  // click from a pointer that has not moved since it opened.
  std::vector<std::string> steps;
  for (int up = 60; up >= 10; up -= 10) steps.push_back(std::to_string(x + 30) + "," + std::to_string(y + up));
  steps.push_back("click");
  PointerDoes(steps);
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(Opened()); }, kWaitTime)) << player.Output();
  EXPECT_EQ(OpenedLine(), (environment_.home / "Desktop" / "notes.txt").string());
  EXPECT_TRUE(player.Running()) << player.Output();
}

}  // namespace
}  // namespace gd::test
