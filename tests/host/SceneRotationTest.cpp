// The rotation's choice of the next scene: in turn it takes the one after
// the scene playing and wraps round, shuffled it never takes the scene
// playing again, and a library of one scene never changes. Per monitor each
// monitor goes on from its own scene, and no two monitors are given the
// same scene where the library has enough.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "host/MonitorScenes.h"
#include "host/SceneClasses.h"
#include "host/SceneRotation.h"
#include "host/Settings.h"
#include "tools/SampleDocument.h"

namespace gd {
namespace {

TEST(SceneRotationTest, InTurnTakesTheNextAndWraps) {
  struct Case {
    size_t count, current;
    std::vector<size_t> candidates;
  };
  std::mt19937 random(1);
  for (const Case& c : {Case{4, 0, {1, 2, 3}}, Case{4, 2, {3, 0, 1}}, Case{4, 3, {0, 1, 2}}, Case{2, 1, {0}},
                        Case{1, 0, {}}, Case{0, 0, {}}, Case{3, 3, {}}}) {
    SCOPED_TRACE(testing::Message() << c.count << " scenes, " << c.current << " playing");
    EXPECT_EQ(RotationCandidates(c.count, c.current, RotationOrder::InTurn, random), c.candidates);
  }
}

TEST(SceneRotationTest, ShuffledNeverRepeatsTheSceneThatPlays) {
  std::mt19937 random(7);
  for (const size_t count : {1u, 2u, 3u, 5u}) {
    SCOPED_TRACE(count);
    std::vector<int> firstTaken(count, 0);
    for (int round = 0; round < 200; ++round) {
      const size_t current = static_cast<size_t>(round) % count;
      std::vector<size_t> candidates = RotationCandidates(count, current, RotationOrder::Shuffle, random);
      ASSERT_EQ(candidates.size(), count - 1);
      if (candidates.empty()) continue;  // a library of one never changes
      EXPECT_NE(candidates.front(), current);
      ++firstTaken[candidates.front()];
      // Every other scene once, none twice.
      std::sort(candidates.begin(), candidates.end());
      for (size_t i = 0, want = 0; i < candidates.size(); ++i, ++want) {
        if (want == current) ++want;
        EXPECT_EQ(candidates[i], want);
      }
    }
    // At random: with three or more scenes every one comes first some time.
    if (count >= 3) {
      for (size_t i = 0; i < count; ++i) EXPECT_GT(firstTaken[i], 0) << i;
    }
  }
}

TEST(SceneRotationTest, PerMonitorEachGoesOnFromItsOwnSceneAndNoTwoAlike) {
  struct Case {
    const char* what;
    size_t count;
    std::vector<size_t> current;
    std::set<size_t> passedBy;
    std::vector<size_t> next;
  };
  std::mt19937 random(1);
  for (const Case& c : {
           Case{"two monitors on the default", 4, {0, 0}, {}, {1, 2}},
           Case{"each after its own", 4, {0, 2}, {}, {1, 3}},
           Case{"round the library", 3, {0, 1, 2}, {}, {1, 2, 0}},
           // The first monitor's first candidate would leave the third none of its own.
           Case{"a later monitor's only choice", 3, {1, 0, 0}, {}, {0, 1, 2}},
           Case{"a scene that cannot be played", 4, {0, 0}, {1}, {2, 3}},
           Case{"too few scenes to differ", 2, {0, 0}, {}, {1, 1}},
           Case{"a library of one", 1, {0, 0}, {}, {0, 0}},
           Case{"one monitor", 3, {2}, {}, {0}},
           Case{"no monitor", 3, {}, {}, {}},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NextScenesPerMonitor(c.count, c.current, RotationOrder::InTurn, random, c.passedBy), c.next);
  }
}

TEST(SceneRotationTest, PerMonitorShuffledNeverRepeatsAndNeverDoubles) {
  std::mt19937 random(3), layouts(5);
  for (const size_t monitors : {2u, 3u}) {
    const size_t count = monitors + 2;
    std::set<std::pair<size_t, size_t>> taken;  // (monitor, scene) pairs seen
    for (int round = 0; round < 300; ++round) {
      std::vector<size_t> current(monitors);
      for (size_t& scene : current) scene = layouts() % count;  // any layout, monitors alike or not
      const std::vector<size_t> next = NextScenesPerMonitor(count, current, RotationOrder::Shuffle, random);
      ASSERT_EQ(next.size(), monitors);
      for (size_t m = 0; m < monitors; ++m) {
        EXPECT_NE(next[m], current[m]);
        EXPECT_LT(next[m], count);
        taken.emplace(m, next[m]);
      }
      EXPECT_EQ(std::set<size_t>(next.begin(), next.end()).size(), monitors) << "two monitors given one scene";
    }
    EXPECT_EQ(taken.size(), monitors * count) << "every monitor gets every scene some time";
  }
}

// The library: the carried scene, then a.kvr, b.kvr (damaged) and c.kvr.
class MonitorRotationTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterSceneClasses();
    root_ = std::filesystem::path(testing::TempDir()) /
            ("rotation-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(root_);
    scenes_ = root_ / "scenes";
    std::filesystem::create_directories(scenes_);
    const std::vector<uint8_t> bytes = WriteDocument(MakeSampleDocument());
    for (const char* name : {"a.kvr", "c.kvr"}) {
      std::ofstream(scenes_ / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::ofstream(scenes_ / "b.kvr") << "KVR but not a document";
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::string Scene(const char* name) const { return (scenes_ / name).string(); }

  std::filesystem::path root_, scenes_;
};

// LEFT shows the default (the carried scene), the other monitor a.kvr by
// its description's entry: in turn LEFT goes on to a.kvr and the other
// would go on to the damaged b.kvr, which is passed by for c.kvr; each entry
// is written where it was, and each scene is read once.
TEST_F(MonitorRotationTest, EachMonitorsEntryGoesOnPassingByADamagedScene) {
  Settings settings(root_ / "config");
  ASSERT_TRUE(settings.Set(kRotationOrder, 0));
  ASSERT_TRUE(SetMonitorScene(settings, "Maker Model 27 (DP-3)", Scene("a.kvr")));
  const std::vector<MonitorId> monitors{{"LEFT", ""}, {"DP-3", "Maker Model 27 (DP-3)"}};
  std::mt19937 random(1);
  std::ostringstream err;
  auto rotated = TakeNextMonitorScenes(settings, scenes_, monitors, random, err);
  ASSERT_TRUE(rotated);
  ASSERT_EQ(rotated->scenes.size(), 2u);
  EXPECT_EQ(rotated->scenes[0].file, scenes_ / "a.kvr");
  EXPECT_EQ(rotated->scenes[1].file, scenes_ / "c.kvr");
  EXPECT_TRUE(rotated->scenes[0].document.root && rotated->scenes[1].document.root);
  EXPECT_EQ(rotated->sceneOfMonitor, (std::vector<size_t>{0, 1}));
  EXPECT_NE(err.str().find("b.kvr cannot be played"), std::string::npos) << err.str();
  EXPECT_EQ(Settings(root_ / "config").Get(kMonitorScenes).at("Maker Model 27 (DP-3)"), Scene("c.kvr"));
  EXPECT_EQ(Settings(root_ / "config").Get(kMonitorScenes).at("LEFT"), Scene("a.kvr"));
  EXPECT_EQ(Settings(root_ / "config").Get(kMonitorScenes).size(), 2u);
  EXPECT_EQ(Settings(root_ / "config").Get(kScene), "");  // the default stays

  // Round again: LEFT goes on past the damaged scene to c.kvr, taken by
  // DP-3 as it wraps to the carried scene.
  rotated = TakeNextMonitorScenes(settings, scenes_, monitors, random, err);
  ASSERT_TRUE(rotated);
  EXPECT_EQ(Settings(root_ / "config").Get(kMonitorScenes),
            (TextTable{{"LEFT", Scene("c.kvr")}, {"Maker Model 27 (DP-3)", ""}}));
}

// For all monitors, the next scene is the default and the entries of
// single monitors give way, so that every monitor shows it; with the
// rotation per monitor, a player that changes the default alone leaves them.
TEST_F(MonitorRotationTest, ForAllEveryMonitorTakesTheNextScene) {
  Settings settings(root_ / "config");
  ASSERT_TRUE(settings.Set(kScene, Scene("a.kvr")));
  ASSERT_TRUE(SetMonitorScene(settings, "LEFT", Scene("c.kvr")));
  std::mt19937 random(1);
  std::ostringstream err;
  const auto next = TakeNextScene(settings, scenes_, random, err);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->file, scenes_ / "c.kvr");  // b.kvr passed by
  EXPECT_EQ(Settings(root_ / "config").Get(kScene), Scene("c.kvr"));
  EXPECT_TRUE(Settings(root_ / "config").Get(kMonitorScenes).empty());

  // Per monitor, a monitor's own scene stays where the default goes on.
  ASSERT_TRUE(settings.Set(kRotationPerMonitor, 1));
  ASSERT_TRUE(SetMonitorScene(settings, "LEFT", Scene("c.kvr")));
  ASSERT_TRUE(TakeNextScene(settings, scenes_, random, err));
  EXPECT_EQ(Settings(root_ / "config").Get(kScene), "");  // c.kvr wraps round to the carried scene
  EXPECT_EQ(Settings(root_ / "config").Get(kMonitorScenes), (TextTable{{"LEFT", Scene("c.kvr")}}));
}

}  // namespace
}  // namespace gd
