// Two scenes in one process, moved and drawn in turn on one device as a
// player of a scene per monitor plays them: each frame of each scene is the
// frame the same scene gives played alone, and each scene's pictures come
// from its own document. What a scene's objects share (the picture's
// placement and geometry, the camera, the glass ball's spin, the resource
// manager) is the scene's own.

#include <cstdlib>
#include <functional>

#include "host/SceneClasses.h"
#include "layers/GlassBallLight.h"
#include "platform/renderer/ImageCodec.h"
#include "runtime/ScenePlay.h"
#include "tests/runtime/PlaybackFixture.h"

namespace gd {
namespace {

using Pixels = std::vector<D3DCOLOR>;
using MakeScene = std::function<SceneDocument()>;

class TwoScenesTest : public PlaybackTest {
 protected:
  static constexpr UINT kSide = 96;
  void SetUp() override {
    RegisterSceneClasses();
    CreatePlayer(kSide, kSide * 3 / 4, false);  // no document: the scenes below are driven one by one
  }

  Pixels BackBuffer() const {
    const IconBitmap frame = player_->LastFrame();
    Pixels pixels(frame.pixels.size() / 4);
    std::memcpy(pixels.data(), frame.pixels.data(), frame.pixels.size());
    return pixels;
  }

  // The frames of each scene at each of `times`, all scenes moved and drawn
  // at one time before the next: frames[scene][time]. The random numbers the
  // scenes draw come from one stream of the process, as in a player; each
  // call starts it at the same place whatever else plays, so that only what
  // a scene keeps from call to call can tell two runs apart.
  std::vector<std::vector<Pixels>> PlayInTurn(const std::vector<MakeScene>& makers, const std::vector<double>& times) {
    std::vector<std::unique_ptr<ScenePlay>> scenes;
    for (const MakeScene& make : makers) scenes.push_back(std::make_unique<ScenePlay>(make()));
    for (auto& scene : scenes) {
      std::srand(1);
      scene->Build(Fit);
    }
    std::vector<std::vector<Pixels>> frames(scenes.size());
    for (size_t t = 0; t < times.size(); ++t) {
      for (size_t s = 0; s < scenes.size(); ++s) {
        std::srand(static_cast<unsigned>(2 + t));
        scenes[s]->Move(times[t]);
        scenes[s]->Draw();
        frames[s].push_back(BackBuffer());
      }
    }
    return frames;
  }

  // A document of two slides of one colour each, of the picture size given;
  // both documents' pictures have the same links.
  static SceneDocument TwoColours(uint32_t first, uint32_t second, uint32_t width, uint32_t height) {
    SceneDocument doc = EmptyDocument();
    doc.root->Slides().push_back(Slide(doc, first, width, height, 1, 2, 1));
    doc.root->Slides().push_back(Slide(doc, second, width, height, 1, 2, 1));
    return doc;
  }
  // The demo's glass ball alone, spinning as `mode` at `speed`.
  static SceneDocument DemoBall(int32_t mode, uint32_t speed) {
    SceneDocument doc = LoadDocumentFile(GD_DEMO_DOCUMENT);
    auto& slides = doc.root->Slides();
    const auto ball = *std::find_if(slides.begin(), slides.end(), [](const Counted<DS_SlideContainer>& slide) {
      return dynamic_cast<DS_GlassBallLight*>(slide->Layer().get()) != nullptr;
    });
    slides.assign(1, ball);
    auto& layer = dynamic_cast<DS_GlassBallLight&>(*ball->Layer());
    layer.SpinMode().Set(mode);
    layer.SpinSpeed().Set(speed);
    return doc;
  }
  static SceneDocument DemoFirstSlides() {
    SceneDocument doc = LoadDocumentFile(GD_DEMO_DOCUMENT);
    doc.root->Slides().resize(2);
    return doc;
  }
  D3DCOLOR Middle(const Pixels& pixels) const { return pixels[size_t{kSide * 3 / 8} * kSide + kSide / 2] & 0xFFFFFF; }
};

TEST_F(TwoScenesTest, EachSceneDrawsAsItDoesAlone) {
  struct Case {
    const char* what;
    MakeScene first, second;
    std::vector<double> times;
  };
  // Steps of 0.2 s, the longest the clock takes in one frame.
  auto steps = [](double end) {
    std::vector<double> times;
    for (int i = 0; 0.2 * i <= end; ++i) times.push_back(0.2 * i);
    return times;
  };
  const Case cases[] = {
      // A square picture and a wide one under Fit (bars above and below),
      // each scene's second slide built while the other scene plays.
      {"pictures of the same links", [] { return TwoColours(0xFF0000, 0x00FF00, 8, 6); },
       [] { return TwoColours(0x0000FF, 0xFFFF00, 16, 4); }, steps(6)},
      {"balls spinning at different speeds", [] { return DemoBall(3, 20); }, [] { return DemoBall(3, 150); }, steps(4)},
      {"a ball scrolling and a ball swaying", [] { return DemoBall(1, 100); }, [] { return DemoBall(3, 60); },
       steps(4)},
      // The demo's second slide is built at its first slide's end.
      {"the demo's first slides and a picture", [] { return DemoFirstSlides(); },
       [] { return TwoColours(0x0000FF, 0xFFFF00, 16, 4); }, steps(26)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto together = PlayInTurn({c.first, c.second}, c.times);
    const auto first = PlayInTurn({c.first}, c.times);
    const auto second = PlayInTurn({c.second}, c.times);
    for (size_t t = 0; t < c.times.size(); ++t) {
      SCOPED_TRACE(c.times[t]);
      EXPECT_TRUE(together[0][t] == first[0][t]) << "the first scene differs from itself alone";
      EXPECT_TRUE(together[1][t] == second[0][t]) << "the second scene differs from itself alone";
    }
    // The scenes differ, so equal frames are each scene's own.
    EXPECT_FALSE(together[0].back() == together[1].back());
    if (const char* dir = std::getenv("GD_TEST_PNG_DIR")) {
      for (size_t s = 0; s < 2; ++s) {
        const std::string name =
            std::string(dir) + "/two-scenes-" + std::to_string(&c - cases) + "-" + std::to_string(s) + ".png";
        WritePng(name, kSide, kSide * 3 / 4, reinterpret_cast<const uint8_t*>(together[s].back().data()),
                 size_t{kSide} * 4);
      }
    }
  }
}

// The second slides are built while the other scene plays: each takes its
// picture from its own document, though both documents use the same links.
TEST_F(TwoScenesTest, EachSceneTakesItsPicturesFromItsOwnDocument) {
  std::vector<double> times;
  for (int i = 0; i <= 22; ++i) times.push_back(0.25 * i);  // the first slides shown at 1.5 s, the second at 5.5 s
  const auto frames = PlayInTurn(
      {[] { return TwoColours(0xFF0000, 0x00FF00, 8, 6); }, [] { return TwoColours(0x0000FF, 0xFFFF00, 8, 6); }},
      times);
  EXPECT_EQ(Middle(frames[0][6]), 0xFF0000u);
  EXPECT_EQ(Middle(frames[1][6]), 0x0000FFu);
  EXPECT_EQ(Middle(frames[0][22]), 0x00FF00u);
  EXPECT_EQ(Middle(frames[1][22]), 0xFFFF00u);
}

}  // namespace
}  // namespace gd
