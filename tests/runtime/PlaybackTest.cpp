// Playing documents headless: slide timing and fades, picture positions,
// drawing order, the layer's targets, missing pictures, pauses and resets.

#include "tests/runtime/PlaybackFixture.h"

#include <cmath>

#include "platform/renderer/CurrentDevice.h"

namespace gd {
namespace {

// The grey level of a pixel (its green byte).
int Level(D3DCOLOR c) { return static_cast<int>((c >> 8) & 0xFF); }

TEST_F(PlaybackTest, TwoSlidesFadeThroughBlackOnTheirTimings) {
  SceneDocument doc = EmptyDocument();
  doc.root->Slides().push_back(Slide(doc, 0xFFFFFF, 8, 6, 1, 10, 1));  // white
  doc.root->Slides().push_back(Slide(doc, 0x808080, 8, 6, 1, 10, 1));  // grey
  Play(std::move(doc));
  struct Probe {
    double t;
    int level;  // of the middle pixel
  };
  // The first slide starts fully shown; at 10 s it fades out, and the first
  // frame after 11 s switches to the second, black, which fades in over a
  // second; 12 s after that switch the first slide returns the same way.
  const Probe probes[] = {{0.0, 255},  {9.9, 255},  {10.5, 128}, {11.2, 0},  {11.7, 64},
                          {12.5, 128}, {22.0, 128}, {23.5, 0},   {23.8, 77}, {24.6, 255}};
  for (const Probe& p : probes) {
    const int level = Level(At(Frame(p.t), 32, 24));
    EXPECT_NEAR(level, p.level, 3) << "at " << p.t << " s";
  }
}

TEST_F(PlaybackTest, OneSlideNeverFadesAndZeroFadeInStartsShown) {
  SceneDocument doc = EmptyDocument();
  doc.root->Slides().push_back(Slide(doc, 0xFFFFFF, 8, 6, 0, 1, 1));
  Play(std::move(doc));
  for (double t : {0.0, 1.5, 2.5, 100.0}) EXPECT_EQ(Level(At(Frame(t), 32, 24)), 255) << t;
}

TEST_F(PlaybackTest, EmptySlideshowDrawsNothingAndDoesNotCrash) {
  Play(EmptyDocument());
  EXPECT_EQ(At(Frame(0), 32, 24) & 0xFFFFFF, 0u);
}

TEST_F(PlaybackTest, MissingPictureDrawsNothing) {
  SceneDocument doc = EmptyDocument();
  auto slide = Slide(doc, 0xFFFFFF, 8, 6, 1, 10, 1);
  slide->Layer()->Picture().Store(FileKey{u"not-in-the-document.jpg", 99});
  doc.root->Slides().push_back(slide);
  Play(std::move(doc), Fit);
  const auto pixels = Frame(0);
  EXPECT_EQ(At(pixels, 32, 24) & 0xFFFFFF, 0u);
  EXPECT_EQ(At(pixels, 0, 0) & 0xFFFFFF, 0u);
}

TEST_F(PlaybackTest, PicturePositionsOnAWideScreen) {
  // A square picture on a 64 × 48 screen: Fit shows 48 × 48 in the middle
  // with black bars; Fill and Stretch cover the screen.
  struct Case {
    PicturePosition mode;
    bool edgeCovered;
  };
  for (const Case c : {Case{Fit, false}, Case{Fill, true}, Case{Stretch, true}}) {
    SceneDocument doc = EmptyDocument();
    doc.root->Slides().push_back(Slide(doc, 0xFFFFFF, 16, 16, 1, 10, 1));
    Play(std::move(doc), c.mode);
    const auto pixels = Frame(0);
    EXPECT_EQ(Level(At(pixels, 32, 24)), 255) << c.mode;
    EXPECT_EQ(Level(At(pixels, 2, 24)) == 255, c.edgeCovered) << c.mode;
    EXPECT_EQ(Level(At(pixels, 61, 24)) == 255, c.edgeCovered) << c.mode;
  }
}

TEST_F(PlaybackTest, PlacementNumbersOnAFullHdScreen) {
  // 1024 × 768 on 1920 × 1080: fitted 1440 × 1080 at x0 = 240.
  player_.reset();
  player_ = std::make_unique<WallpaperPlayer>();
  player_->SetIconMode(false);
  std::string error;
  ASSERT_TRUE(player_->CreateDevice(DeviceTarget{nullptr, 0, 1920, 1080}, &error)) << error;
  RenderContext& context = Context();
  struct Case {
    PicturePosition mode;
    float sx, sy;
  };
  for (const Case c : {Case{Fit, 1, 1}, Case{Fill, 1920.0f / 1440, 1920.0f / 1440}, Case{Stretch, 1920.0f / 1440, 1}}) {
    context.PlacePicture(1920, 1080, 1024, 768, c.mode);
    EXPECT_FLOAT_EQ(context.Fitted()[0], 240);
    EXPECT_FLOAT_EQ(context.Fitted()[1], 0);
    EXPECT_FLOAT_EQ(context.Fitted()[2], 1440);
    EXPECT_FLOAT_EQ(context.Fitted()[3], 1080);
    EXPECT_NEAR(context.ZoomScale()._11, c.sx, 1e-5) << c.mode;
    EXPECT_NEAR(context.ZoomScale()._22, c.sy, 1e-5) << c.mode;
  }
  // Fit's black bars: 241 pixels at the left (0…241) and right (1680…1921),
  // one pixel over the picture's edge; none at the top or bottom.
  context.CreateBars();
  context.PlacePicture(1920, 1080, 1024, 768, Fit);
  const struct {
    float left, top, right, bottom;
  } bars[] = {{0, 0, 241, 1080}, {1680, 0, 1921, 1080}, {0, 0, 1440, 0}, {0, 1080, 1440, 1080}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const ScreenQuad& bar = context.Bars()[i];
    ASSERT_TRUE(bar.buffer);
    ColourVertex* v = nullptr;
    ASSERT_EQ(bar.buffer->Lock(0, 0, reinterpret_cast<void**>(&v), D3DLOCK_READONLY), S_OK);
    float left = v[0].x, right = v[0].x, top = v[0].y, bottom = v[0].y;
    for (int k = 1; k < 4; ++k) {
      left = std::fmin(left, v[k].x), right = std::fmax(right, v[k].x);
      top = std::fmin(top, v[k].y), bottom = std::fmax(bottom, v[k].y);
    }
    bar.buffer->Unlock();
    EXPECT_FLOAT_EQ(left, bars[i].left);
    EXPECT_FLOAT_EQ(right, bars[i].right);
    EXPECT_FLOAT_EQ(top, bars[i].top);
    EXPECT_FLOAT_EQ(bottom, bars[i].bottom);
  }
  // The picture's corners land on the screen where the mode puts them.
  context.SetCameraView(1, 0.3f, -0.7f);  // zoom 1: no camera effect
  context.PlacePicture(1920, 1080, 1024, 768, Fill);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  D3DXVECTOR3 corner(0, 0, 0), out;
  const D3DXMATRIX world = context.ObjectTransform(identity);
  D3DXVec3TransformCoord(&out, &corner, &world);
  // Fill cuts 180 screen pixels at the top: y = -180 maps to clip 1 + 2 × 180 / 1080.
  EXPECT_NEAR(out.x, -1.0f, 1e-4);
  EXPECT_NEAR(out.y, 1.0f + 2 * 180.0f / 1080, 1e-4);
  // Equal aspect: every mode places the picture identically.
  for (PicturePosition mode : {Fit, Fill, Stretch}) {
    context.PlacePicture(1920, 1080, 1280, 720, mode);
    EXPECT_FLOAT_EQ(context.Fitted()[0], 0);
    EXPECT_NEAR(context.ZoomScale()._11, 1, 1e-6);
  }
}

TEST_F(PlaybackTest, CameraAtRestOrWithoutZoomIsTheIdentity) {
  SceneDocument doc = EmptyDocument();
  auto slide = Slide(doc, 0xFFFFFF, 8, 6, 1, 10, 1);
  slide->Layer()->Camera().Enabled().Set(1);
  slide->Layer()->Camera().Zoom().Set(100);  // zoom 1.0 pans nothing
  auto still = Slide(doc, 0xFFFFFF, 8, 6, 1, 10, 1);  // enabled 0
  doc.root->Slides().push_back(slide);
  doc.root->Slides().push_back(still);
  Play(std::move(doc));
  for (double t : {0.0, 3.0, 7.5, 11.5, 15.0}) {
    Frame(t);
    EXPECT_TRUE(Context().Camera() == D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)) << t;
  }
}

TEST_F(PlaybackTest, ACameraPanningForWeeksMovesEveryFrameAsInItsFirstMinute) {
  SceneDocument doc = EmptyDocument();
  auto slide = Slide(doc, 0xFFFFFF, 8, 6, 1, 10, 1);
  slide->Layer()->Camera().Enabled().Set(1);
  doc.root->Slides().push_back(slide);
  Play(std::move(doc));
  DSM_Camera& camera = player_->Slideshow()->Slides()[0]->Layer()->Camera();
  Frame(0);
  // The clock of a slide shown alone for twelve days: as a float it would
  // move in steps of 1/16 s, and a frame's 0.03 s would not move it at all.
  camera.Speed().RebasePosition(-12 * 86400.0f);
  constexpr double kFrame = 0.03;
  float last = camera.Speed().Position();
  for (int frame = 1; frame <= 400; ++frame) {
    Frame(frame * kFrame);
    const float clock = camera.Speed().Position();
    ASSERT_LT(clock, DSM_Camera::kClockStep);
    if (frame > 1) {
      EXPECT_NEAR(clock - last, kFrame, kFrame * 0.01) << "frame " << frame;
    }
    const auto& move = camera.CurrentMove();
    EXPECT_TRUE(move.t0 <= clock && clock <= move.t1 + kFrame) << move.t0 << " " << clock << " " << move.t1;
    last = clock;
  }
}

TEST_F(PlaybackTest, PanningCameraEasesAlongACosine) {
  SceneDocument doc = EmptyDocument();
  auto slide = Slide(doc, 0xFFFFFF, 8, 6, 1, 10, 1);
  slide->Layer()->Camera().Enabled().Set(1);
  doc.root->Slides().push_back(slide);
  Play(std::move(doc));
  DSM_Camera& camera = player_->Slideshow()->Slides()[0]->Layer()->Camera();
  std::srand(7);  // a fixed sequence for this test
  // Steps of 0.1 s stay below the clock's 0.2 s cap, so camera time = play time.
  double t = 0;
  for (; t < 30; t += 0.1) {
    Frame(t);
    const auto& move = camera.CurrentMove();
    if (move.t1 - move.t0 > 1) break;  // a real move, not a pause
  }
  const auto move = camera.CurrentMove();
  ASSERT_GE(move.t1 - move.t0, 5.0f);  // moves last 5 to 7 units of camera time
  ASSERT_LE(move.t1 - move.t0, 7.0f);
  ASSERT_LE(std::fabs(move.x1), 1.0f);
  ASSERT_LE(std::fabs(move.y1), 1.0f);

  // At a third, half and two thirds of the move the cosine ease has covered
  // a quarter, half and three quarters of the way. With zoom 1.2 on an 8 × 6
  // picture a pan (x, y) is the translation (−0.8 (x + 1), −0.6 (y + 1)) after
  // the zoom: (x + 1) × (1 − 1.2) × 0.5 × 8 ÷ 1.2, times 1.2.
  struct Probe {
    float along, covered;
  } probes[] = {{1.0f / 3, 0.25f}, {0.5f, 0.5f}, {2.0f / 3, 0.75f}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.along);
    const float target = move.t0 + (move.t1 - move.t0) * p.along;
    while (target - camera.Speed().Position() > 0.15f) Frame(t += 0.1);
    t += target - camera.Speed().Position();  // the last step lands on the target
    Frame(t);
    ASSERT_NEAR(camera.Speed().Position(), target, 1e-4);
    const float x = move.x0 + (move.x1 - move.x0) * p.covered;
    const float y = move.y0 + (move.y1 - move.y0) * p.covered;
    const D3DXMATRIX& m = Context().Camera();
    EXPECT_NEAR(m._11, 1.2f, 1e-5);
    EXPECT_NEAR(m._22, 1.2f, 1e-5);
    EXPECT_NEAR(m._33, 1.0f, 1e-5);
    EXPECT_NEAR(m._41, -0.8f * (x + 1), 1e-3);
    EXPECT_NEAR(m._42, -0.6f * (y + 1), 1e-3);
  }
}

TEST_F(PlaybackTest, PausedRenderingSkipsFramesUntilEveryPauseIsResumed) {
  SceneDocument doc = EmptyDocument();
  doc.root->Slides().push_back(Slide(doc, 0xFFFFFF, 8, 6, 1, 10, 1));
  Play(std::move(doc));
  Frame(0);
  DXUTPause(true, true);
  DXUTPause(true, true);
  EXPECT_TRUE(DXUTIsRenderingPaused());
  now_ = 50;
  const double frozen = DXUTGetTime();
  DXUTPause(false, false);
  EXPECT_TRUE(DXUTIsRenderingPaused());  // two pauses need two resumes
  DXUTPause(false, false);
  EXPECT_FALSE(DXUTIsRenderingPaused());
  now_ = 60;
  EXPECT_DOUBLE_EQ(DXUTGetTime(), frozen + 10);  // paused time does not count
}

TEST_F(PlaybackTest, AClockPauseNestsWithRenderingPausesAndResumesWithoutAJump) {
  SceneDocument doc = EmptyDocument();
  doc.root->Slides().push_back(Slide(doc, 0xFFFFFF, 8, 6, 1, 10, 1));
  Play(std::move(doc));
  now_ = 10;
  const double stopped = DXUTGetTime();
  DXUTPauseTime(true);
  EXPECT_FALSE(DXUTIsRenderingPaused());  // frames still show, at the stopped moment
  EXPECT_EQ(Level(At(Frame(20), 32, 24)), 255);
  DXUTPause(true, true);
  now_ = 30;
  DXUTPause(false, false);
  EXPECT_FALSE(DXUTIsRenderingPaused());
  EXPECT_DOUBLE_EQ(DXUTGetTime(), stopped);  // the clock pause still holds
  DXUTPauseTime(false);
  now_ = 35;
  EXPECT_DOUBLE_EQ(DXUTGetTime(), stopped + 5);
}

TEST_F(PlaybackTest, LostDeviceRecreatesTheTargetsAndKeepsPlaying) {
  SceneDocument doc = EmptyDocument();
  doc.root->Slides().push_back(Slide(doc, 0xFFFFFF, 8, 6, 1, 10, 1));
  Play(std::move(doc));
  EXPECT_EQ(Level(At(Frame(0), 32, 24)), 255);
  CurrentDevice()->MarkLost();
  // The next frame loses and resets the device, then draws again.
  EXPECT_EQ(Level(At(Frame(1), 32, 24)), 255);
  EXPECT_EQ(CurrentDevice()->TestCooperativeLevel(), S_OK);
}

}  // namespace
}  // namespace gd
