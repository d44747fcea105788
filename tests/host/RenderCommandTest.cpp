// `glimmerdeck render`: the written frames show the scene at their own
// moment, however few frames a second are asked for, and after however long
// an uptime --start gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "host/RenderCommand.h"
#include "host/SceneClasses.h"
#include "platform/renderer/ImageCodec.h"
#include "runtime/SceneDocument.h"
#include "sprites/Flow.h"
#include "sprites/StaticObject.h"
#include "tools/SampleDocument.h"

namespace gd {
namespace {

std::optional<DecodedImage> ReadPng(const std::filesystem::path& png) {
  std::ifstream in(png, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  std::string error;
  auto image = DecodeImage(bytes, &error);
  if (!image) ADD_FAILURE() << png << ": " << error;
  return image;
}

// The colour of one pixel of a written PNG (0xRRGGBB).
uint32_t PixelOf(const std::filesystem::path& png, UINT x, UINT y) {
  const auto image = ReadPng(png);
  if (!image) return 0;
  const uint8_t* p = image->pixels.data() + (size_t{y} * image->width + x) * 4;
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

void WriteScene(const SceneDocument& doc, const std::filesystem::path& path) {
  const auto bytes = WriteDocument(doc);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A grey 64 × 48 picture with an animated object in its middle that shows
// red for 0.7 s of its clock, then blue for 0.7 s, and so on.
std::filesystem::path AnimatedScene() {
  RegisterSceneClasses();
  SceneDocument doc;
  doc.root = std::make_unique<DS_SlideShow_Light>();
  doc.manager = std::make_unique<DS_DocResManager>();
  const FileKey background{u"grey.bmp", 1}, animation{u"blink.bmp", 2};
  EmbeddedFile grey;
  grey.name = background.path;
  grey.data = MakeBmp(64, 48, 0x404040);
  doc.manager->Pictures()[background].push_back(grey);
  for (uint32_t rgb : {0xFF0000u, 0x0000FFu}) {
    EmbeddedFile frame;
    frame.name = animation.path;
    frame.data = MakeBmp(8, 8, rgb);
    doc.manager->Pictures()[animation].push_back(frame);
  }
  doc.manager->FrameTimes()[animation] = {0.7f, 0.7f};

  auto slide = std::make_shared<DS_SlideContainer>();
  slide->FadeIn().Set(0);
  slide->Show().Set(100);
  slide->Layer() = std::make_shared<DS_2D_Light>();
  slide->Layer()->Picture().Store(background);
  auto blink = std::make_unique<DS_StatObjConstructor>();
  blink->Placement().CentreX().Store(32);
  blink->Placement().CentreY().Store(24);
  blink->Size().Set(16);
  blink->Picture().Store(animation);
  slide->Descriptions().push_back(std::move(blink));
  doc.root->Slides().push_back(slide);

  const auto path = std::filesystem::path(testing::TempDir()) / "render-blink.kvr";
  WriteScene(doc, path);
  return path;
}

// Rain of one white drop falling straight down at kRainSpeed pixels a second
// through a black picture kRainWidth × kRainHeight.
constexpr UINT kRainWidth = 16, kRainHeight = 400;
constexpr float kRainSpeed = 600;
std::filesystem::path RainScene() {
  RegisterSceneClasses();
  SceneDocument doc;
  doc.root = std::make_unique<DS_SlideShow_Light>();
  doc.manager = std::make_unique<DS_DocResManager>();
  const FileKey background{u"night.bmp", 1}, drop{u"drop.bmp", 2};
  EmbeddedFile black;
  black.name = background.path;
  black.data = MakeBmp(kRainWidth, kRainHeight, 0x000000);
  doc.manager->Pictures()[background].push_back(black);
  EmbeddedFile white;
  white.name = drop.path;
  white.data = MakeBmp(8, 8, 0xFFFFFF);
  doc.manager->Pictures()[drop].push_back(white);

  auto slide = std::make_shared<DS_SlideContainer>();
  slide->FadeIn().Set(0);
  slide->Layer() = std::make_shared<DS_2D_Light>();
  slide->Layer()->Picture().Store(background);
  auto rain = std::make_unique<DS_RainConstructor>();
  rain->TravelSpeed() = kRainSpeed;
  rain->Angle().Set(270);  // again, so the direction takes the speed
  rain->Count().Set(1);
  rain->Size().Set(8);
  rain->Picture().Store(drop);
  // The drop neither twinkles nor fades (it keeps at least half its
  // light), and its speed is not scaled.
  rain->TwinkleRate() = 0;
  rain->ScaleMin() = 1;
  rain->PhaseMin() = 0.5f;
  slide->Descriptions().push_back(std::move(rain));
  doc.root->Slides().push_back(slide);

  const auto path = std::filesystem::path(testing::TempDir()) / "render-rain.kvr";
  WriteScene(doc, path);
  return path;
}

// The drop's height in a frame: the centre of the light in its rows, or
// nothing when it touches the top or bottom edge (coming in or going out).
std::optional<double> DropHeight(const std::filesystem::path& png) {
  const auto image = ReadPng(png);
  if (!image) return std::nullopt;
  double light = 0, moment = 0;
  for (UINT y = 0; y < image->height; ++y) {
    for (UINT x = 0; x < image->width; ++x) {
      const double value = image->pixels[(size_t{y} * image->width + x) * 4 + 1];
      if (value > 0 && (y == 0 || y + 1 == image->height)) return std::nullopt;
      light += value;
      moment += value * y;
    }
  }
  if (light == 0) return std::nullopt;
  return moment / light;
}

TEST(RenderCommandTest, EachFrameShowsTheSceneAtItsOwnTimeWhateverTheFrameRate) {
  const auto scene = AnimatedScene();
  struct Case {
    double fps;
    long frame;       // written frame to look at
    uint32_t colour;  // what the object shows then
  } cases[] = {
      {1, 1, 0x0000FF},    // 1 s: blue since 0.7 s
      {1, 2, 0xFF0000},    // 2 s: red again since 1.4 s
      {2, 2, 0x0000FF},    // the same moment at another rate
      {30, 15, 0xFF0000},  // 0.5 s: still red
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fps << " frames a second, frame " << c.frame);
    RenderOptions options;
    options.document = scene;
    options.width = 64;
    options.height = 48;
    options.fps = c.fps;
    options.seconds = static_cast<double>(c.frame) / c.fps;
    options.picturePosition = 0;
    options.outputDirectory = std::filesystem::path(testing::TempDir()) / "render-blink-frames";
    std::filesystem::remove_all(options.outputDirectory);
    std::ostringstream out, err;
    ASSERT_EQ(RunRender(options, out, err), 0) << err.str();
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05ld.png", c.frame);
    EXPECT_EQ(PixelOf(options.outputDirectory / name, 32, 24), c.colour);
    EXPECT_EQ(PixelOf(options.outputDirectory / name, 4, 4), 0x404040u);
  }
}

TEST(RenderCommandTest, RainFallsAsFarEachFrameAfterAnyUptime) {
  // A float of the uptime moves in steps of 7.8 ms after a day, 62.5 ms
  // after a week and 0.5 s after 100 days: the drop would stand still or
  // jump. Each frame at 30 frames a second carries it 1/30 s of its speed.
  const auto scene = RainScene();
  constexpr double kFps = 30;
  constexpr double kExpected = kRainSpeed / kFps;
  for (const double start : {0.0, 86400.0, 7 * 86400.0, 100 * 86400.0}) {
    SCOPED_TRACE(testing::Message() << "--start " << start);
    RenderOptions options;
    options.document = scene;
    options.width = kRainWidth;
    options.height = kRainHeight;
    options.fps = kFps;
    options.seconds = 1;
    options.start = start;
    options.picturePosition = 0;
    options.outputDirectory = std::filesystem::path(testing::TempDir()) / "render-rain-frames";
    std::filesystem::remove_all(options.outputDirectory);
    std::ostringstream out, err;
    ASSERT_EQ(RunRender(options, out, err), 0) << err.str();
    std::optional<double> last;
    int measured = 0;
    // From the second frame: the first step after the start is capped.
    for (long frame = 1; frame <= 30; ++frame) {
      char name[32];
      std::snprintf(name, sizeof name, "frame-%05ld.png", frame);
      const auto height = DropHeight(options.outputDirectory / name);
      if (last && height && *height > *last) {  // not wrapped round to the top
        EXPECT_NEAR(*height - *last, kExpected, kExpected * 0.05) << "frame " << frame;
        ++measured;
      }
      last = height;
    }
    EXPECT_GE(measured, 15) << "the drop was not seen falling";
  }
}

TEST(RenderCommandTest, RefusesAStartBeforeZeroOrPastACentury) {
  for (const double start : {-1.0, 1e12, std::numeric_limits<double>::quiet_NaN()}) {
    RenderOptions options;
    options.start = start;
    options.outputDirectory = std::filesystem::path(testing::TempDir()) / "render-refused";
    std::ostringstream out, err;
    EXPECT_EQ(RunRender(options, out, err), 1) << start;
    EXPECT_NE(err.str().find("--start"), std::string::npos) << err.str();
  }
}

}  // namespace
}  // namespace gd
