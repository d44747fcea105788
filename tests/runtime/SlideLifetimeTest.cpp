// Which slides hold device resources while a slideshow plays: only the
// current one, built when it takes over after the slide before has let go
// of its own; a slide shown again is built again, looking as it did.

#include "platform/renderer/CurrentDevice.h"
#include "tests/runtime/PlaybackFixture.h"

namespace gd {
namespace {

// Stands in for a screen effect: it needs the image drawn before it, so the
// slide's layer makes a screen-sized render target when it draws, and a
// second one when another such effect draws after it (the screen itself
// stays black, as this effect draws nothing).
class TargetUser : public DS_ABObj {
 public:
  void Draw(DS_2D_Light&) override {}
  void DrawOutline(DS_2D_Light&, bool) override {}
  void Update(float) override {}
  void SyncArea() override {}
  int NeedsOwnTarget() const override { return 1; }
};

class TargetUserDescription : public DS_ABObj_Constructor {
 public:
  bool Write(DS_IOF_Virtual&) const override { return false; }
  std::unique_ptr<DS_ABObj> CreateObject() override { return std::make_unique<TargetUser>(); }
};

int Level(D3DCOLOR c) {
  return static_cast<int>((c >> 8) & 0xFF);
}

class SlideLifetimeTest : public PlaybackTest {
 protected:
  // Slides of 1 s fade-in, 2 s shown, 1 s fade-out, each one's cycle 4 s,
  // played from a first frame at 0, where the first begins fully shown. With
  // a frame every quarter second the slides change at 3.25, 7.5, 11.75 and
  // 16 s.
  // Slide i has targetUsers[i] effects that draw from their own target
  // (none when the list is shorter).
  void PlaySlides(const std::vector<uint32_t>& colours, const std::vector<int>& targetUsers,
                  PicturePosition position = Stretch) {
    SceneDocument doc = EmptyDocument();
    for (size_t i = 0; i < colours.size(); ++i) {
      auto slide = Slide(doc, colours[i], PictureWidth(i), kPictureHeight, 1, 2, 1);
      for (int n = 0; n < (i < targetUsers.size() ? targetUsers[i] : 0); ++n)
        slide->Descriptions().push_back(std::make_unique<TargetUserDescription>());
      doc.root->Slides().push_back(slide);
    }
    Play(std::move(doc), position);
    Frame(0);
  }
  // Pictures of different widths, none a power of two.
  static uint32_t PictureWidth(size_t slide) { return 10 + 2 * static_cast<uint32_t>(slide); }
  static constexpr uint32_t kPictureHeight = 6;

  // Frames every quarter second after the last frame's time up to `t`
  // (`t` on the quarter-second grid; no frame when it is the last frame's time).
  std::vector<D3DCOLOR> PlayUntil(double t) {
    std::vector<D3DCOLOR> pixels;
    for (double at = now_ + 0.25; at <= t + 1e-6; at += 0.25) pixels = Frame(at);
    return pixels;
  }

  std::vector<bool> Built() const {
    std::vector<bool> built;
    for (const auto& slide : player_->Slideshow()->Slides()) built.push_back(slide->IsBuilt());
    return built;
  }
  size_t Current() const {
    const auto& slides = player_->Slideshow()->Slides();
    for (size_t i = 0; i < slides.size(); ++i) {
      if (slides[i] == player_->Slideshow()->Current()) return i;
    }
    return slides.size();
  }
};

TEST_F(SlideLifetimeTest, OnlyTheSlideShownHoldsDeviceResources) {
  PlaySlides({0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040}, {1, 2, 1, 2});
  constexpr size_t kTarget = size_t{kWidth} * kHeight * 4;
  const auto picture = [](size_t slide) {
    return size_t{PictureWidth(slide)} * kPictureHeight * 4;
  };
  struct Probe {
    double t;
    size_t current;
    std::vector<bool> built;
    size_t targets;  // as many as the slide's effects draw into, at most two
    size_t bytes;    // of every live texture: the shown slide's picture and targets
  };
  const Probe probes[] = {
      // The first slide is built at start, and the next not ahead of its turn.
      {0.0, 0, {true, false, false, false}, 1, picture(0) + kTarget},
      {3.0, 0, {true, false, false, false}, 1, picture(0) + kTarget},
      // At a change the slide before lets go of its picture and its targets.
      {3.25, 1, {false, true, false, false}, 2, picture(1) + 2 * kTarget},
      {4.25, 1, {false, true, false, false}, 2, picture(1) + 2 * kTarget},
      {8.5, 2, {false, false, true, false}, 1, picture(2) + kTarget},
      {11.75, 3, {false, false, false, true}, 2, picture(3) + 2 * kTarget},
      // After the last slide, the first is built again.
      {16.0, 0, {true, false, false, false}, 1, picture(0) + kTarget},
  };
  for (const Probe& p : probes) {
    PlayUntil(p.t);
    EXPECT_EQ(Current(), p.current) << "at " << p.t << " s";
    EXPECT_EQ(Built(), p.built) << "at " << p.t << " s";
    const auto tally = CurrentDevice()->LiveTextures();
    EXPECT_EQ(tally.renderTargets, p.targets) << "at " << p.t << " s";
    EXPECT_EQ(tally.bytes, p.bytes) << "at " << p.t << " s";
  }
}

TEST_F(SlideLifetimeTest, AReleasedSlideLooksTheSameWhenShownAgainAndFadesIn) {
  // Fit leaves bars above and below the wide pictures, so the placement
  // counts too.
  PlaySlides({0xFFFFFF, 0x808080, 0x404040}, {}, Fit);
  const std::vector<D3DCOLOR> first = PlayUntil(0.75);  // 1.75 s into the first slide
  EXPECT_EQ(Level(At(first, 32, 24)), 255);
  EXPECT_EQ(Level(At(first, 32, 0)), 0) << "a bar";
  PlayUntil(7.5);
  ASSERT_EQ(Current(), 2u);
  EXPECT_FALSE(Built()[0]);
  // Back from black: fully black when it takes over, half way after half
  // of its fade-in, then as it was the first time.
  EXPECT_EQ(Level(At(PlayUntil(11.75), 32, 24)), 0);
  ASSERT_EQ(Current(), 0u);
  EXPECT_NEAR(Level(At(PlayUntil(12.25), 32, 24)), 128, 3);
  EXPECT_EQ(PlayUntil(13.5), first);
}

TEST_F(SlideLifetimeTest, ADeviceResetReachesBuiltAndUnbuiltSlides) {
  PlaySlides({0xFFFFFF, 0x808080, 0x404040}, {});
  PlayUntil(0.25);
  ASSERT_EQ(Built(), (std::vector<bool>{true, false, false}));
  CurrentDevice()->MarkLost();
  // The next frame resets the device; every slide then shows as it should,
  // the one built before the reset and those built after it.
  EXPECT_EQ(Level(At(PlayUntil(1.0), 32, 24)), 255);
  EXPECT_EQ(CurrentDevice()->TestCooperativeLevel(), S_OK);
  EXPECT_EQ(Level(At(PlayUntil(5.0), 32, 24)), 128);
  CurrentDevice()->MarkLost();
  EXPECT_EQ(Level(At(PlayUntil(9.0), 32, 24)), 64);
  EXPECT_EQ(Level(At(PlayUntil(13.0), 32, 24)), 255);
}

}  // namespace
}  // namespace gd
