// `glimmerdeck render`: the written frames show the scene at their own
// moment, however few frames a second are asked for.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/RenderCommand.h"
#include "host/SceneClasses.h"
#include "platform/renderer/ImageCodec.h"
#include "runtime/SceneDocument.h"
#include "sprites/StaticObject.h"
#include "tools/SampleDocument.h"

namespace gd {
namespace {

// The colour of one pixel of a written PNG (0xRRGGBB).
uint32_t PixelOf(const std::filesystem::path& png, UINT x, UINT y) {
  std::ifstream in(png, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  std::string error;
  const auto image = DecodeImage(bytes, &error);
  if (!image) {
    ADD_FAILURE() << png << ": " << error;
    return 0;
  }
  const uint8_t* p = image->pixels.data() + (size_t{y} * image->width + x) * 4;
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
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
  const auto bytes = WriteDocument(doc);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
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

}  // namespace
}  // namespace gd
