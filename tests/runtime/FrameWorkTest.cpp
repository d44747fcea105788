// The work a frame leaves out: the passes that change no pixel (a clear the
// picture covers, a transparent fade, the icon image outside its visible
// part) and the frames that would repeat the one on screen.

#include <cstring>

#include "platform/renderer/CurrentDevice.h"
#include "tests/runtime/PlaybackFixture.h"

namespace gd {
namespace {

struct IconVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};

// A runtime object with a clock: it may change every frame, and draws nothing.
class ClockObject : public DS_ABObj {
 public:
  void Draw(DS_2D_Light&) override {}
  void DrawOutline(DS_2D_Light&, bool) override {}
  void Update(float) override {}
  void SyncArea() override {}
};

class ClockDescription : public DS_ABObj_Constructor {
 public:
  bool Write(DS_IOF_Virtual&) const override { return false; }
  std::unique_ptr<DS_ABObj> CreateObject() override { return std::make_unique<ClockObject>(); }
};

// An icon image of the screen's size: transparent background with two groups
// of icons, opaque and half-transparent pixels of changing colours.
IconBitmap SampleIcons() {
  IconBitmap bitmap{
      static_cast<int>(PlaybackTest::kWidth), static_cast<int>(PlaybackTest::kHeight), {}};
  bitmap.pixels.assign(size_t{PlaybackTest::kWidth} * PlaybackTest::kHeight * 4, 0);
  for (size_t i = 0; i < bitmap.pixels.size(); i += 4)
    bitmap.pixels[i] = bitmap.pixels[i + 1] = bitmap.pixels[i + 2] = 1;
  const auto paint = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        uint8_t* p =
            &bitmap
                 .pixels[(static_cast<size_t>(y) * PlaybackTest::kWidth + static_cast<size_t>(x)) *
                         4];
        p[0] = static_cast<uint8_t>(x * 37), p[1] = static_cast<uint8_t>(y * 53),
        p[2] = static_cast<uint8_t>(x * y);
        p[3] = (x + y) % 3 == 0 ? 128 : 0;  // alpha 0 becomes opaque when repaired
      }
    }
  };
  paint(3, 4, 12, 15);
  paint(20, 30, 27, 41);
  return bitmap;
}

class FrameWorkTest : public PlaybackTest {
 protected:
  void SetUp() override { CreatePlayer(kWidth, kHeight, true); }

  // Fills the back buffer with a colour no pass draws, so that any pixel a
  // frame leaves alone shows it.
  static void Poison(D3DCOLOR colour) {
    IDirect3DDevice9* device = CurrentDevice();
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
    device->EndScene();
  }

  // The frame as the player draws it now, over a poisoned back buffer.
  IconBitmap Drawn(double t, D3DCOLOR poison) {
    now_ = t;
    Poison(poison);
    player_->Invalidate();
    EXPECT_TRUE(DXUTRender3DEnvironment());
    return player_->LastFrame();
  }

  // The same frame with every pass drawn: the player's frame without icons,
  // the fade quad also when it is transparent, then the icon image over the
  // whole screen with the player's filter.
  IconBitmap EveryPass(double t, const IconBitmap& repairedIcons, DWORD filter) {
    player_->SetIconShown(false);
    Drawn(t, 0xFF00FF00);
    player_->SetIconShown(true);
    IDirect3DDevice9* device = CurrentDevice();
    DS_2D_Light& layer = *player_->Slideshow()->Current()->Layer();

    ScreenQuad icons;
    device->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                          icons.texture.Put(), nullptr);
    D3DLOCKED_RECT locked;
    icons.texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD);
    for (UINT y = 0; y < kHeight; ++y) {
      std::memcpy(
          static_cast<uint8_t*>(locked.pBits) + size_t{y} * static_cast<size_t>(locked.Pitch),
          &repairedIcons.pixels[size_t{y} * kWidth * 4], size_t{kWidth} * 4);
    }
    icons.texture->UnlockRect(0);
    device->CreateVertexBuffer(4 * sizeof(IconVertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                               icons.buffer.Put(), nullptr);
    IconVertex* v = nullptr;
    icons.buffer->Lock(0, 0, reinterpret_cast<void**>(&v), 0);
    const QuadCorners corners = BackBufferQuad();
    // Without smoothing the image goes half a pixel left, each column on its own texel.
    const float shift = filter == D3DTEXF_POINT ? -0.5f : 0.0f;
    for (size_t i = 0; i < 4; ++i) {
      const QuadCorner& c = corners.corner[i];
      v[i] = IconVertex{c.x + shift, c.y, 0, c.z, 0xFFFFFFFF, c.u, c.v};
    }
    icons.buffer->Unlock();

    device->BeginScene();
    if (player_->Slideshow()->FadeAlpha() == 0)
      layer.DrawColourQuad(player_->Slideshow()->FadeQuad());
    device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    layer.DrawTexturedQuad(icons);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->EndScene();
    return player_->LastFrame();
  }
};

struct PassCase {
  const char* name;
  PicturePosition position;
  bool camera;
  int32_t iconFilter;  // 1 point, 2 linear
};

class SkippedPassesTest : public FrameWorkTest, public testing::WithParamInterface<PassCase> {};

TEST_P(SkippedPassesTest, LeaveEveryPixelAsDrawingThemDoes) {
  const PassCase& c = GetParam();
  SceneDocument doc = EmptyDocument();
  // A tall picture, so Fit leaves bars at the sides; the second slide makes
  // the slideshow fade, fully transparent while the first is shown.
  doc.root->Slides().push_back(Slide(doc, 0x4080C0, 30, 40, 1, 10, 1));
  doc.root->Slides().push_back(Slide(doc, 0xC08040, 30, 40, 1, 10, 1));
  doc.root->Slides().front()->Layer()->Camera().Enabled().Set(c.camera ? 1 : 0);
  Play(std::move(doc), c.position);
  player_->SetIconFilter(c.iconFilter);
  IconBitmap icons = SampleIcons();
  player_->UpdateIcons(icons,
                       IconArea{0, 0, static_cast<int>(kWidth) - 1, static_cast<int>(kHeight) - 1});

  for (const double t : {0.0, 3.0, 10.5}) {  // shown, shown (camera on the move), fading out
    const IconBitmap drawn = Drawn(t, 0xFFFF00FF);
    const IconBitmap reference =
        EveryPass(t, icons, c.iconFilter == 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT);
    ASSERT_EQ(drawn.pixels.size(), reference.pixels.size());
    size_t differing = 0;
    for (size_t i = 0; i < drawn.pixels.size(); ++i) {
      if (drawn.pixels[i] != reference.pixels[i] && differing++ < 12) {
        ADD_FAILURE() << "pixel " << (i / 4) % kWidth << "," << (i / 4) / kWidth << " byte "
                      << i % 4 << ": " << int(drawn.pixels[i]) << " drawn, "
                      << int(reference.pixels[i]) << " with every pass, icon "
                      << int(icons.pixels[i]) << " alpha " << int(icons.pixels[i - i % 4 + 3]);
      }
    }
    EXPECT_EQ(differing, 0u) << "at " << t << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, SkippedPassesTest,
    testing::Values(PassCase{"StretchStill", Stretch, false, 1},
                    PassCase{"FitStill", Fit, false, 2}, PassCase{"FillStill", Fill, false, 1},
                    PassCase{"StretchPanning", Stretch, true, 2},
                    PassCase{"FitPanning", Fit, true, 1}, PassCase{"FillPanning", Fill, true, 2}),
    [](const testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

TEST(VisibleAreaTest, BoundsThePixelsThatShow) {
  IconBitmap bitmap{5, 4, std::vector<uint8_t>(5 * 4 * 4, 0)};
  EXPECT_LT(VisibleArea(bitmap).right, VisibleArea(bitmap).left);  // nothing shows
  bitmap.pixels[(1 * 5 + 3) * 4 + 3] = 255;
  bitmap.pixels[(2 * 5 + 1) * 4 + 3] = 1;
  const IconArea area = VisibleArea(bitmap);
  EXPECT_EQ(area.left, 1);
  EXPECT_EQ(area.top, 1);
  EXPECT_EQ(area.right, 3);
  EXPECT_EQ(area.bottom, 2);
}

// A wholly transparent icon image is not uploaded: the icons vanish from
// the frame, and an image with icons afterwards shows them as before, whether
// of the screen's size or smaller.
TEST_F(FrameWorkTest, IconsThatVanishAndComeBackShowAsBefore) {
  SceneDocument doc = EmptyDocument();
  doc.root->Slides().push_back(Slide(doc, 0x4080C0, 30, 40, 1, 10, 1));
  Play(std::move(doc), Fit);
  const IconArea whole{0, 0, static_cast<int>(kWidth) - 1, static_cast<int>(kHeight) - 1};
  player_->SetIconShown(false);
  const IconBitmap bare = Drawn(0, 0xFFFF00FF);
  player_->SetIconShown(true);

  IconBitmap icons = SampleIcons();
  player_->UpdateIcons(icons, whole);
  const IconBitmap withIcons = Drawn(0, 0xFFFF00FF);
  ASSERT_NE(withIcons.pixels, bare.pixels);

  IconBitmap none = SampleIcons();
  for (size_t i = 0; i < none.pixels.size(); i += 4) {
    none.pixels[i] = none.pixels[i + 1] = none.pixels[i + 2] = 1;  // the background colour, clear
    none.pixels[i + 3] = 0;
  }
  player_->UpdateIcons(none, whole);
  EXPECT_EQ(Drawn(0, 0xFFFF00FF).pixels, bare.pixels);

  IconBitmap again = SampleIcons();
  player_->UpdateIcons(again, whole);
  EXPECT_EQ(Drawn(0, 0xFFFF00FF).pixels, withIcons.pixels);

  // The top-left part of the same image: the icons there show as before.
  player_->UpdateIcons(none, whole);
  IconBitmap part{32, 48, {}};
  IconBitmap full = SampleIcons();
  for (int y = 0; y < part.height; ++y) {
    const auto row =
        full.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * kWidth * 4);
    part.pixels.insert(part.pixels.end(), row, row + part.width * 4);
  }
  player_->UpdateIcons(part, IconArea{0, 0, part.width - 1, part.height - 1});
  EXPECT_EQ(Drawn(0, 0xFFFF00FF).pixels, withIcons.pixels);
}

// A still slide is drawn once; a frame comes again when something shows
// differently.
TEST_F(FrameWorkTest, AStillSlideIsDrawnOnceAndAgainOnlyWhenSomethingChanges) {
  SceneDocument doc = EmptyDocument();
  doc.root->Slides().push_back(Slide(doc, 0x4080C0, 30, 40, 1, 10, 1));
  Play(std::move(doc), Fit);
  const auto drawnAt = [&](double t) {
    now_ = t;
    return DXUTRender3DEnvironment();
  };
  EXPECT_TRUE(drawnAt(0));
  EXPECT_FALSE(drawnAt(0.03));
  EXPECT_FALSE(drawnAt(100));
  EXPECT_EQ(player_->SecondsUntilChange(100), std::numeric_limits<float>::infinity());

  player_->Invalidate();  // exposed
  EXPECT_TRUE(drawnAt(100.03));
  EXPECT_FALSE(drawnAt(100.06));
  player_->ApplyPicturePosition(Fill);
  EXPECT_TRUE(drawnAt(100.09));
  IconBitmap icons = SampleIcons();
  player_->UpdateIcons(icons, IconArea{0, 0, 63, 47});
  EXPECT_TRUE(drawnAt(100.12));
  player_->SetIconShown(false);
  EXPECT_TRUE(drawnAt(100.15));
  player_->SetIconFilter(2);
  EXPECT_TRUE(drawnAt(100.18));
  EXPECT_FALSE(drawnAt(100.21));
}

TEST_F(FrameWorkTest, APanningCameraOrAnObjectWithAClockDrawsEveryFrame) {
  for (const bool camera : {true, false}) {
    SceneDocument doc = EmptyDocument();
    doc.root->Slides().push_back(Slide(doc, 0x4080C0, 30, 40, 1, 10, 1));
    doc.root->Slides().front()->Layer()->Camera().Enabled().Set(camera ? 1 : 0);
    if (!camera)
      doc.root->Slides().front()->Descriptions().push_back(std::make_unique<ClockDescription>());
    Play(std::move(doc));
    for (int i = 0; i < 4; ++i) {
      now_ = 0.03 * i;
      EXPECT_TRUE(DXUTRender3DEnvironment()) << (camera ? "camera" : "object") << ", frame " << i;
    }
    EXPECT_EQ(player_->SecondsUntilChange(static_cast<float>(now_)), 0.0f);
  }
}

TEST_F(FrameWorkTest, StillSlidesOfASlideshowAreDrawnAgainForTheFade) {
  SceneDocument doc = EmptyDocument();
  doc.root->Slides().push_back(Slide(doc, 0x4080C0, 30, 40, 1, 10, 1));
  doc.root->Slides().push_back(Slide(doc, 0xC08040, 30, 40, 1, 10, 1));
  Play(std::move(doc));
  const auto drawnAt = [&](double t) {
    now_ = t;
    return DXUTRender3DEnvironment();
  };
  EXPECT_TRUE(drawnAt(0));
  EXPECT_FALSE(drawnAt(5));
  // Shown from 0 to 10 s of its cycle: the fade out begins in 5 s.
  EXPECT_NEAR(player_->SecondsUntilChange(5), 5.0f, 1e-3f);
  EXPECT_FALSE(drawnAt(9.9));
  EXPECT_TRUE(drawnAt(10.3));  // fading out
  EXPECT_TRUE(drawnAt(10.6));
  EXPECT_EQ(player_->SecondsUntilChange(10.6f), 0.0f);
  EXPECT_TRUE(drawnAt(11.2));  // the next slide, fading in
  EXPECT_TRUE(drawnAt(12.4));  // fully shown: one frame more, at alpha 0
  EXPECT_FALSE(drawnAt(13));
}

}  // namespace
}  // namespace gd
