// One document taking over from another while the player plays: the scene
// shown fades to black as a slide ending would, from wherever its own fade
// stands, and the new scene's first slide fades in from black.

#include "tests/runtime/PlaybackFixture.h"

namespace gd {
namespace {

// The grey level of a pixel (its green byte) and its blue byte.
int Level(D3DCOLOR c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(D3DCOLOR c) { return static_cast<int>(c & 0xFF); }

class SceneChangeTest : public PlaybackTest {
 protected:
  // A document of slides of one colour each, with these fade-in, show and fade-out seconds.
  static SceneDocument Scene(std::initializer_list<uint32_t> colours, uint32_t fadeIn, uint32_t show,
                             uint32_t fadeOut) {
    SceneDocument doc = EmptyDocument();
    for (uint32_t rgb : colours) doc.root->Slides().push_back(Slide(doc, rgb, 8, 6, fadeIn, show, fadeOut));
    return doc;
  }
  int MiddleLevel(double t) { return Level(At(Frame(t), 32, 24)); }
};

TEST_F(SceneChangeTest, TheSceneShownFadesOutAndTheNextFadesInFromBlack) {
  struct Case {
    const char* what;
    std::initializer_list<uint32_t> colours;
  };
  // One slide never fades by itself; two slides would go on to the next.
  for (const Case& c : {Case{"one slide", {0xFFFFFF}}, Case{"two slides", {0xFFFFFF, 0x808080}}}) {
    SCOPED_TRACE(c.what);
    Play(Scene(c.colours, 1, 10, 2));
    EXPECT_EQ(MiddleLevel(0), 255);
    EXPECT_EQ(MiddleLevel(3), 255);
    player_->FadeOutScene();
    EXPECT_FALSE(player_->SceneFadedOut());
    EXPECT_EQ(player_->SecondsUntilChange(3), 0.0f);  // the fade is drawn frame by frame
    // The slide's own fade-out time: 2 s from the first frame after the request.
    EXPECT_EQ(MiddleLevel(3.1), 255);
    EXPECT_NEAR(MiddleLevel(4.1), 128, 3);
    EXPECT_FALSE(player_->SceneFadedOut());
    EXPECT_EQ(MiddleLevel(5.2), 0);
    EXPECT_TRUE(player_->SceneFadedOut());
    // It stays black, however long the next scene takes to come.
    EXPECT_EQ(MiddleLevel(40), 0);

    player_->ReplaceDocument(Scene({0x0000FF}, 2, 10, 1));
    EXPECT_EQ(Blue(At(Frame(40.1), 32, 24)), 0);
    EXPECT_NEAR(Blue(At(Frame(41.1), 32, 24)), 128, 3);
    EXPECT_EQ(Blue(At(Frame(42.2), 32, 24)), 255);
    EXPECT_EQ(Blue(At(Frame(100), 32, 24)), 255);  // one slide: shown without end
    EXPECT_FALSE(player_->SceneFadedOut());
  }
}

TEST_F(SceneChangeTest, AFadeUnderWayGoesOnFromItsLevel) {
  // The first slide is fading out on its own (half way at 10.5 s) when the
  // next scene is asked for: black half a second later, not two.
  Play(Scene({0xFFFFFF, 0x808080}, 1, 10, 1));
  EXPECT_EQ(MiddleLevel(0), 255);
  EXPECT_NEAR(MiddleLevel(10.5), 128, 3);
  player_->FadeOutScene();
  EXPECT_NEAR(MiddleLevel(10.75), 64, 3);
  // The second slide never comes: the time it would have taken over passes.
  EXPECT_EQ(MiddleLevel(11.1), 0);
  EXPECT_TRUE(player_->SceneFadedOut());
  EXPECT_EQ(MiddleLevel(12.5), 0);
}

TEST_F(SceneChangeTest, ASceneThatShowedNothingYetGivesWayAtOnce) {
  Play(Scene({0xFFFFFF}, 1, 10, 1));
  player_->FadeOutScene();
  EXPECT_TRUE(player_->SceneFadedOut());
  player_->ReplaceDocument(EmptyDocument());
  EXPECT_EQ(At(Frame(0), 32, 24) & 0xFFFFFF, 0u);  // an empty scene draws nothing, and does not crash
  player_->FadeOutScene();
  EXPECT_TRUE(player_->SceneFadedOut());
}

}  // namespace
}  // namespace gd
