// When the player pauses by itself: each rule against what is observed, the
// rules' order of reasons, and their defaults in a fresh settings file.

#include <gtest/gtest.h>

#include <filesystem>

#include "host/PauseRules.h"

namespace gd {
namespace {

// Checks the decision to pause in two steps: a table of observed facts and rule switches goes
// through ReasonToPause, then the switches themselves are read from a settings folder with
// PauseRuleSettings::From. When several reasons hold at once, the table fixes their order as
// locked, monitor off, covered, battery. A covered result needs every monitor covered by a rule
// that is on, so one free monitor keeps the player running.
TEST(PauseRulesTest, EachRulePausesOnlyWhileItsConditionHoldsAndItIsOn) {
  const MonitorCover none{}, fullscreen{true, false}, maximized{false, true};
  const PauseRuleSettings defaults;
  // Fullscreen and locked are already on by default, so turning on the other two enables all four
  // rules.
  PauseRuleSettings all;
  all.maximized = all.battery = true;
  // The locked switch also governs the screensaver and the switched-off monitor, so clearing it
  // silences all three.
  PauseRuleSettings off;
  off.fullscreen = off.locked = false;

  struct Case {
    const char* name;
    PauseFacts facts;
    PauseRuleSettings rules;
    PauseReason reason;
  };
  // After the monitor list the facts are positional: screensaver, locked, on battery, monitor off.
  // An empty monitor list must give None, although "every monitor is covered" would hold trivially
  // for it.
  const Case cases[] = {
      {"nothing observed", {{none}}, all, PauseReason::None},
      {"a fullscreen window", {{fullscreen}}, defaults, PauseReason::Covered},
      {"a fullscreen window, rule off", {{fullscreen}}, off, PauseReason::None},
      {"maximized windows, rule off by default", {{maximized}}, defaults, PauseReason::None},
      {"maximized windows, rule on", {{maximized}}, all, PauseReason::Covered},
      {"one of two monitors covered", {{fullscreen, none}}, all, PauseReason::None},
      {"both monitors, each its own way", {{fullscreen, maximized}}, all, PauseReason::Covered},
      {"both monitors, one by a rule that is off", {{fullscreen, maximized}}, defaults, PauseReason::None},
      {"no monitor known", {{}}, all, PauseReason::None},
      {"the screen locked", {{none}, false, true}, defaults, PauseReason::Locked},
      {"the screensaver active", {{none}, true, false}, defaults, PauseReason::Locked},
      {"locked, rule off", {{none}, true, true}, off, PauseReason::None},
      {"the monitor switched off", {{none}, false, false, false, true}, defaults, PauseReason::MonitorOff},
      {"the monitor switched off, rule off", {{none}, false, false, false, true}, off, PauseReason::None},
      {"locked and switched off", {{none}, false, true, false, true}, defaults, PauseReason::Locked},
      {"switched off wins over covered and battery",
       {{fullscreen}, false, false, true, true},
       all,
       PauseReason::MonitorOff},
      {"on battery, rule off by default", {{none}, false, false, true}, defaults, PauseReason::None},
      {"on battery, rule on", {{none}, false, false, true}, all, PauseReason::Battery},
      {"locked wins over covered and battery", {{fullscreen}, false, true, true}, all, PauseReason::Locked},
      {"covered wins over battery", {{fullscreen}, false, false, true}, all, PauseReason::Covered},
  };
  for (const Case& c : cases) EXPECT_EQ(ReasonToPause(c.facts, c.rules), c.reason) << c.name;
}

TEST(PauseRulesTest, AFreshUserPausesForFullscreenWindowsAndALockedScreenOnly) {
  const auto home = std::filesystem::path(testing::TempDir()) / "pause-rules-settings";
  // A failed ASSERT below returns before the final cleanup, so values left by such a run would
  // otherwise pass for defaults.
  std::filesystem::remove_all(home);
  Settings settings(home);
  const PauseRuleSettings fresh = PauseRuleSettings::From(settings);
  EXPECT_TRUE(fresh.fullscreen);
  EXPECT_FALSE(fresh.maximized);
  EXPECT_TRUE(fresh.locked);
  EXPECT_FALSE(fresh.battery);

  // Both values are the opposite of their defaults, so a read that fell back to defaults would
  // fail below.
  ASSERT_TRUE(settings.Set(kPauseOnBattery, 1));
  ASSERT_TRUE(settings.Set(kPauseFullscreen, 0));
  // The first Settings object is still alive here, so the values must be readable without waiting
  // for its destruction.
  Settings reread(home);
  const PauseRuleSettings stored = PauseRuleSettings::From(reread);
  EXPECT_TRUE(stored.battery);
  EXPECT_FALSE(stored.fullscreen);
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace gd
