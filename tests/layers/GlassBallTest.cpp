// The glass-ball layer: its stored part, the generated bump map, mask and
// gradient at known texels, the ball's view at its defaults, the sway and
// scroll of the spin, and the slide shown inside a circle over the backdrop,
// through a lost device.

#include <gtest/gtest.h>

#include <cmath>

#include "effects/Light.h"
#include "layers/BallTextures.h"
#include "layers/GlassBallLight.h"
#include "platform/renderer/CurrentDevice.h"
#include "tests/layers/LayerTestSupport.h"

namespace gd {
namespace {

using testing_layers::Bytes;
using testing_layers::ReadLayerAs;
using testing_layers::WriteLayer;

TEST(GlassBallLayout, ReadsAndWritesBackByteForByte) {
  ArchiveWriter w;
  WriteHeader(w, u"DS_GlassBallLight", 1);
  const char16_t* names[] = {u"shine.png", u"glint.png", u"stand.png", u"room.jpg"};
  for (int i = 0; i < 4; ++i) {
    w.WriteString(names[i]);
    w.WriteInt64(10 + i);
  }
  w.WriteUInt(25);                 // spin speed
  w.WriteIntPair(POINT{-40, 12});  // ball position
  w.WriteUInt(80);                 // ball size
  w.WriteUInt(30);                 // lens
  for (int32_t v : {0, 1, 1, 1, 2}) w.WriteInt(v);
  w.WriteSize(0x00204060);
  w.WriteSize(0x00A0C0E0);
  testing_layers::WriteBaseSection(w);
  const Bytes stored = w.TakeBytes();
  auto ball = ReadLayerAs<DS_GlassBallLight>(stored);
  ASSERT_TRUE(ball);
  EXPECT_EQ(ball->Highlight().Key(), (FileKey{u"shine.png", 10}));
  EXPECT_EQ(ball->SecondHighlight().Key(), (FileKey{u"glint.png", 11}));
  EXPECT_EQ(ball->Stand().Key(), (FileKey{u"stand.png", 12}));
  EXPECT_EQ(ball->Backdrop().Key(), (FileKey{u"room.jpg", 13}));
  EXPECT_FLOAT_EQ(ball->SpinSpeed().Converted(), 1.5f);
  EXPECT_EQ(ball->BallPosition().Value(), (POINT{-40, 12}));
  EXPECT_EQ(ball->BallSize().Value(), 80u);
  EXPECT_EQ(ball->Lens().Value(), 30u);
  EXPECT_EQ(ball->HighlightOn().Value(), 0);
  EXPECT_EQ(ball->SecondHighlightOn().Value(), 1);
  EXPECT_EQ(ball->StandOn().Value(), 1);
  EXPECT_EQ(ball->BackdropPictureOn().Value(), 1);
  EXPECT_EQ(ball->SpinMode().Value(), 2);
  EXPECT_EQ(ball->GradientTop().Value(), 0x00204060u);
  EXPECT_EQ(ball->GradientBottom().Value(), 0x00A0C0E0u);
  EXPECT_EQ(ball->Picture().Key(), (FileKey{u"hills.jpg", 7}));
  EXPECT_EQ(ball->Camera().Speed().Value(), 40u);
  EXPECT_EQ(WriteLayer(*ball), stored);

  DS_GlassBallLight defaults;
  EXPECT_EQ(defaults.Highlight().Key(), (FileKey{u"brindle.dll", 58}));
  EXPECT_EQ(defaults.SecondHighlight().Key(), (FileKey{u"brindle.dll", 59}));
  EXPECT_EQ(defaults.Stand().Key(), (FileKey{u"brindle.dll", 60}));
  EXPECT_EQ(defaults.Backdrop().Key(), (FileKey{u"brindle.dll", 5}));
  EXPECT_FLOAT_EQ(defaults.SpinSpeed().Converted(), 1.0f);
  EXPECT_EQ(defaults.BallPosition().Value(), (POINT{0, 0}));
  EXPECT_EQ(defaults.BallSize().Value(), 100u);
  EXPECT_EQ(defaults.Lens().Value(), 0u);
  EXPECT_EQ(defaults.HighlightOn().Value(), 1);
  EXPECT_EQ(defaults.SecondHighlightOn().Value(), 1);
  EXPECT_EQ(defaults.StandOn().Value(), 0);
  EXPECT_EQ(defaults.BackdropPictureOn().Value(), 0);
  EXPECT_EQ(defaults.SpinMode().Value(), 3);
  EXPECT_EQ(defaults.GradientTop().Value(), 0u);
  EXPECT_EQ(defaults.GradientBottom().Value(), 0u);
}

TEST(GlassBall, BumpMapAtKnownTexels) {
  const auto texels = BallBumpTexels();
  struct Case {
    int x, y;
    int du, dv;
  } cases[] = {
      {128, 128, 63, 63},      // the top of the hemisphere: almost flat
      {200, 128, 9813, 76},    // right of the top: falling to the right
      {128, 200, 76, 9813},    // below the top: falling downwards
      {10, 128, -18954, 164},  // near the left rim: rising steeply
      {0, 0, 0, 0},            // outside the hemisphere
      {255, 128, 0, 0},        // the last column has no slope
  };
  for (const Case& c : cases) {
    const uint32_t texel = texels[static_cast<size_t>(c.y) * 256 + static_cast<size_t>(c.x)];
    EXPECT_NEAR(static_cast<int16_t>(texel & 0xFFFF), c.du, 1) << c.x << "," << c.y;
    EXPECT_NEAR(static_cast<int16_t>(texel >> 16), c.dv, 1) << c.x << "," << c.y;
  }
}

TEST(GlassBall, MaskIsClearInsideTheCircleOfRadius508) {
  const auto mask = BallMaskTexels();
  auto at = [&](int column, int row) { return mask[static_cast<size_t>(row) * 1024 + static_cast<size_t>(column)]; };
  EXPECT_EQ(at(512, 512), 0);
  EXPECT_EQ(at(0, 0), 0xFF);
  EXPECT_EQ(at(512 + 508, 512), 0) << "on the circle";
  EXPECT_EQ(at(512 + 509, 512), 0xFF);
  EXPECT_EQ(at(512, 512 - 508), 0);
  EXPECT_EQ(at(512, 512 - 509), 0xFF);
}

TEST(GlassBall, GradientRunsFromTopToBottomWithoutAlpha) {
  const auto g = GradientTexels(0x000000FF, 0x00FF0000);  // red to blue
  EXPECT_EQ(g[0], 0x00FF0000u);
  EXPECT_EQ(g[255 * 256 + 17], 0x000000FFu);
  // Row 128: t = 128 / 255, each channel truncated.
  EXPECT_NEAR((g[128 * 256] >> 16) & 0xFF, 127u, 1u);
  EXPECT_NEAR(g[128 * 256] & 0xFF, 128u, 1u);
  EXPECT_EQ(g[128 * 256] & 0xFF00FF00u, 0u) << "no green, no alpha";
  const auto flat = GradientTexels(0x00336699, 0x00336699);
  EXPECT_EQ(flat[0], flat[200 * 256 + 3]);
  EXPECT_EQ(flat[0], 0x00996633u);
}

TEST(GlassBall, BallViewAtItsDefaults) {
  const BallView view = ComputeBallView(100, 0, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(view.depth, -600);
  EXPECT_NEAR(view.lensScale, 1.5645f, 1e-5);
  EXPECT_FLOAT_EQ(view.swayAmplitude, 0.125f);
  const BallView small = ComputeBallView(0, 200, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(small.depth, -2400);
  EXPECT_FLOAT_EQ(small.swayAmplitude, 0.25f);
}

TEST(GlassBall, SwayAndScrollPeriods) {
  // At speed 1.0 the phase grows by 1/16 a second: 2 phase units are 32 s.
  EXPECT_FLOAT_EQ(SwayOf(0), 1);
  EXPECT_FLOAT_EQ(SwayOf(0.5f), 0);
  EXPECT_FLOAT_EQ(SwayOf(1), -1);
  EXPECT_FLOAT_EQ(SwayOf(2), 1);
  // Mode 1 moves the image left: just after the start it sits almost a whole
  // width to the right (its wrapped copy just left of the start).
  EXPECT_NEAR(ScrollFraction(0.02f, 1), 0.99f, 1e-6);
  EXPECT_NEAR(ScrollFraction(0.02f, 2), 0.01f, 1e-6);
  EXPECT_NEAR(ScrollFraction(2.0f, 1), 0.0f, 1e-6) << "one screen width in 32 seconds";
}

class GlassBallDrawTest : public testing_layers::LayerPlaybackTest {
 protected:
  static constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

  std::shared_ptr<DS_GlassBallLight> Ball() {
    auto ball = std::make_shared<DS_GlassBallLight>();
    ball->Picture().Store(AddPicture(MakeBmp(64, 48, kRed)));
    ball->GradientTop().Set(0x00FF0000);  // COLORREF blue
    ball->GradientBottom().Set(0x00FF0000);
    ball->HighlightOn().Set(0);
    ball->SecondHighlightOn().Set(0);
    ball->SpinMode().Set(0);
    return ball;
  }
};

TEST_F(GlassBallDrawTest, TheSlideShowsInsideACircleWithTheBackdropOutside) {
  auto& ball = Start(Ball());
  EXPECT_EQ(ball.BallMode(), Fill) << "a gradient backdrop always fills";
  ASSERT_NE(ball.BumpMap(), nullptr);
  ASSERT_NE(ball.Mask(), nullptr);
  Frame(0.0);
  auto pixels = Frame(0.05);
  EXPECT_TRUE(testing_layers::IsRgb(At(pixels, 32, 24), kRed, 24)) << "the middle of the ball";
  for (auto [x, y] : {std::pair{0u, 0u}, {63u, 0u}, {0u, 47u}, {63u, 47u}, {2u, 24u}, {61u, 24u}}) {
    EXPECT_TRUE(testing_layers::IsRgb(At(pixels, x, y), kBlue, 24)) << x << "," << y;
  }

  CurrentDevice()->MarkLost();
  Frame(0.1);
  pixels = Frame(0.15);
  EXPECT_EQ(CurrentDevice()->TestCooperativeLevel(), S_OK);
  EXPECT_TRUE(testing_layers::IsRgb(At(pixels, 32, 24), kRed, 24));
  EXPECT_TRUE(testing_layers::IsRgb(At(pixels, 0, 0), kBlue, 24));
}

// A backdrop picture half as wide as the screen, fitted: 32 × 48 on 64 × 48
// stands 16 pixels in from each side. The bars are a pixel wider than that
// gap (17) and a pixel high top and bottom, so fit x = 32 ÷ (32 + 34) and
// fit y = 48 ÷ (48 + 2); the ball stands back by that fit.
TEST_F(GlassBallDrawTest, AFittedBackdropPictureGetsBarsAndTheBallItsFit) {
  constexpr uint32_t kGreen = 0x00C000;
  auto ball = Ball();
  ball->Backdrop().Store(AddPicture(MakeBmp(32, 48, kGreen), u"backdrop.bmp"));
  ball->BackdropPictureOn().Set(1);
  Start(ball, Fit);
  EXPECT_EQ(ball->BallMode(), Fit);
  Frame(0.0);
  const auto pixels = Frame(0.05);
  EXPECT_NEAR(ball->FitX(), 32.0f / 66.0f, 1e-6);
  EXPECT_NEAR(ball->FitY(), 0.96f, 1e-6);
  EXPECT_NEAR(ball->View().depth, -625.0f, 1e-3) << "-600 ÷ fit y";
  for (UINT y : {2u, 24u, 45u}) {
    for (UINT x : {0u, 8u, 15u, 48u, 55u, 63u})
      EXPECT_TRUE(testing_layers::IsRgb(At(pixels, x, y), 0, 2)) << x << "," << y;
  }
  for (auto [x, y] : {std::pair{18u, 1u}, {45u, 1u}, {18u, 46u}, {45u, 46u}}) {
    EXPECT_TRUE(testing_layers::IsRgb(At(pixels, x, y), kGreen, 24))
        << "the backdrop beside the ball " << x << "," << y;
  }
  EXPECT_TRUE(testing_layers::IsRgb(At(pixels, 32, 24), kRed, 24)) << "the slide in the ball";

  // The texture matrix of the passes over the ball (highlights, mask): its
  // eye 625 × fit y = 600 from the ball, the backdrop's aspect 32 ÷ 48.
  const float p22 = 1 / std::tan(0.7853982f / 2), p11 = p22 / (32.0f / 48.0f);
  const float wd = 3000.0f / 2999.0f * 600 + 1;
  const D3DXMATRIX& t = ball->TextureMatrix();
  EXPECT_NEAR(t._11, 0.5f * p11 / wd, 1e-6);
  EXPECT_NEAR(t._22, -0.5f * p22 / wd, 1e-6);
  EXPECT_FLOAT_EQ(t._41, 0.5f);
  EXPECT_FLOAT_EQ(t._42, 0.5f);
  EXPECT_EQ(t._12, 0.0f);
  EXPECT_EQ(t._33, 0.0f);
}

// The spin phase grows by spin speed ÷ 16 a second: at stored speed 50
// (2.0) eight seconds are one phase unit, half a sway from one side to the
// other.
TEST_F(GlassBallDrawTest, TheSpinPhaseGrowsBySpeedOverSixteenASecond) {
  auto ball = Ball();
  ball->SpinMode().Set(3);
  ball->SpinSpeed().Set(50);
  Start(ball);
  Frame(0.0);
  const float start = BallSpin().phase;
  Frame(4.0);
  EXPECT_NEAR(BallSpin().phase - start, 0.5f, 1e-4);
  Frame(8.0);
  EXPECT_NEAR(BallSpin().phase - start, 1.0f, 1e-4);
  EXPECT_FLOAT_EQ(ball->Sway(), SwayOf(BallSpin().phase));
}

TEST_F(GlassBallDrawTest, ATallPictureNeitherDividesByZeroNorLosesTheBall) {
  auto ball = Ball();
  ball->Picture().Store(AddPicture(MakeBmp(24, 48, kRed)));
  ball->SpinMode().Set(3);
  Start(ball);
  Frame(0.0);
  const auto pixels = Frame(0.05);
  EXPECT_TRUE(testing_layers::IsRgb(At(pixels, 32, 24), kRed, 24));
}

TEST_F(GlassBallDrawTest, SpinAndEffectClockAdvanceAlikeAfterAnyUptime) {
  // A swaying ball and a light effect played at the player's pace around
  // three moments: the first seconds, the first 2048 s (where the scene's
  // play time is first rebased) and 100 days of uptime (across a rebase
  // too). Each frame moves the spin's phase and the effect's clock as far as
  // 30 ms of play time does. The spin is the process's: the ball of a second
  // slide, waiting its turn, is rebased too, and the spin moves once.
  struct Case {
    const char* name;
    double from;  // frame time of the first frame
  } cases[] = {{"the first seconds", 0}, {"the first rebase", 2044}, {"100 days", 8439 * 1024.0 - 4}};
  constexpr double kFrame = 0.030;
  // Spin speed 1.02: a rebase counted twice would show (at 1.0 it would
  // move the phase by whole periods).
  constexpr auto kSpinStep = static_cast<float>(kFrame * 1.02 * 0.0625);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CreatePlayer(kWidth, kHeight, false);
    doc_ = EmptyDocument();
    auto ball = Ball();
    ball->SpinMode().Set(3);
    ball->SpinSpeed().Set(1);
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->FadeIn().Set(0);
    slide->Show().Set(1000);
    slide->Layer() = ball;
    slide->Descriptions().push_back(std::make_unique<DS_LightFX>());
    doc_.root->Slides().push_back(slide);
    auto waiting = std::make_shared<DS_SlideContainer>();
    waiting->Layer() = Ball();
    doc_.root->Slides().push_back(waiting);
    Play(std::move(doc_));
    const float effectStep = static_cast<float>(kFrame) * DS_LightFX().Speed().Converted();

    float phase = 0, clock = 0;
    for (int frame = 0; frame <= 8 / kFrame; ++frame) {
      Frame(c.from + frame * kFrame);
      const auto& objects = player_->Slideshow()->Current()->Objects();
      ASSERT_EQ(objects.size(), 1u);
      const float newClock = dynamic_cast<DS_BrushObj&>(*objects[0]).Description().Time();
      const float newPhase = BallSpin().phase;
      ASSERT_TRUE(newPhase >= 0 && newPhase < kSpinPeriod) << newPhase;
      if (frame > 0) {
        const float spinStep = std::fmod(newPhase - phase + kSpinPeriod, kSpinPeriod);
        EXPECT_NEAR(spinStep, kSpinStep, kSpinStep * 0.01f) << "frame " << frame;
        EXPECT_NEAR(newClock - clock, effectStep, effectStep * 0.01f) << "frame " << frame;
      }
      phase = newPhase, clock = newClock;
    }
  }
}

}  // namespace
}  // namespace gd
