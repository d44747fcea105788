// The rotation's choice of the next scene: in turn it takes the one after
// the scene playing and wraps round, shuffled it never takes the scene
// playing again, and a library of one scene never changes.

#include <gtest/gtest.h>

#include <algorithm>

#include "host/SceneRotation.h"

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

}  // namespace
}  // namespace gd
