/*
 * Stores numbers and texts in a JSON file under a temporary folder and checks what comes back. A
 * Settings object reads a value from the file once and then answers from its own cache, while Set
 * writes to the file at once. Tests therefore make a second Settings on the same folder to see
 * what was really stored, or call Forget to have one value read again. The rest covers values that
 * are missing, damaged or out of range, the pace computed from the sleep time, and the autostart
 * entry.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "host/Settings.h"

namespace gd {
namespace {

class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::path(testing::TempDir()) /
            ("settings-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(home_);
  }
  void TearDown() override { std::filesystem::remove_all(home_); }

  std::string Text(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The settings file lies two folders below home_, and these do not exist before the first write.
  void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  std::filesystem::path home_;
};

TEST_F(SettingsTest, AFreshUserGetsTheDefaults) {
  Settings settings(home_);
  struct Case {
    SettingValue value;
    int32_t expected;
  };
  for (const Case& c : {Case{kPicPos, 2}, Case{kIconSmoothing, 0}, Case{kSleepTime, 1}, Case{kLanguage, -1},
                        Case{kSoundVolume, 100}, Case{kMute, 1}, Case{kShowDialog, 1}}) {
    EXPECT_EQ(settings.Get(c.value), c.expected) << c.value.name;
  }
  EXPECT_EQ(Settings::TimerPeriod(settings.Get(kSleepTime)), 30);
  // Must hold after all the reads above: asking for a default does not store it.
  EXPECT_FALSE(std::filesystem::exists(settings.File()));  // reading writes nothing
}

// The player and `glimmerdeck set` write the same file: each keeps what the
// other wrote, and the player sees a new scene once it forgets its own.
TEST_F(SettingsTest, TextValuesAreKeptBesideTheNumbersAndReadAgainWhenForgotten) {
  Settings player(home_);
  EXPECT_EQ(player.Get(kScene), "");
  Settings command(home_);
  ASSERT_TRUE(command.Set(kScene, "/home/u/.local/share/glimmerdeck/scenes/rain.kvr"));
  EXPECT_EQ(player.Get(kScene), "");  // cached until forgotten
  // The player still has the old empty scene in its cache here. Its write must change PicPos
  // alone; writing out everything it has cached would wipe the scene the command has just stored.
  ASSERT_TRUE(player.Set(kPicPos, 0));
  player.Forget(kScene);
  EXPECT_EQ(player.Get(kScene), "/home/u/.local/share/glimmerdeck/scenes/rain.kvr");
  Settings fresh(home_);
  EXPECT_EQ(fresh.Get(kPicPos), 0);
  EXPECT_EQ(fresh.Get(kScene), "/home/u/.local/share/glimmerdeck/scenes/rain.kvr");
  // A value of another type is no text.
  WriteText(player.File(), R"({"Scene": 5})");
  EXPECT_EQ(Settings(home_).Get(kScene), "");
}

TEST_F(SettingsTest, SetWritesAtOnceUnderTheQuotedNames) {
  {
    Settings settings(home_);
    ASSERT_TRUE(settings.Set(kPicPos, 1));
    ASSERT_TRUE(settings.Set(kShowDialog, 0));
    EXPECT_EQ(settings.Get(kPicPos), 1);
  }
  // The quotes are part of the name, so JSON escapes them and the file reads "\"PicPos\"": 1.
  EXPECT_NE(Text(home_ / "Quillmere" / "Glimmerdeck Maker" / "settings.json").find("\"\\\"PicPos\\\"\": 1"),
            std::string::npos);
  Settings again(home_);
  EXPECT_EQ(again.Get(kPicPos), 1);
  EXPECT_EQ(again.Get(kShowDialog), 0);
}

TEST_F(SettingsTest, TheDesktopsOwnIconsAreSwitchedUnderTheirNamesAndReadBack) {
  struct Case {
    SettingValue value;
    const char* name;
    int32_t fallback, stored;
  };
  // Each stored value is the opposite of its default, so a default cannot pass for a value read
  // back.
  const Case cases[] = {{kDesktopHome, "Desktop home", 1, 0},
                        {kDesktopTrash, "Desktop trash", 1, 0},
                        {kDesktopVolumes, "Desktop volumes", 0, 1}};
  {
    Settings settings(home_);
    for (const Case& c : cases) {
      EXPECT_STREQ(c.value.name, c.name);
      EXPECT_EQ(settings.Get(c.value), c.fallback) << c.name;
      ASSERT_TRUE(settings.Set(c.value, c.stored));
    }
  }
  const std::string text = Text(home_ / "Quillmere" / "Glimmerdeck Maker" / "settings.json");
  Settings again(home_);
  for (const Case& c : cases) {
    // Unlike PicPos, these names have no quotes of their own in the file.
    EXPECT_NE(text.find("\"" + std::string(c.name) + "\": " + std::to_string(c.stored)), std::string::npos) << text;
    EXPECT_EQ(again.Get(c.value), c.stored) << c.name;
  }
}

TEST_F(SettingsTest, NamesWithoutTheirQuotesAreOtherValues) {
  Settings settings(home_);
  WriteText(settings.File(), R"({"PicPos": 0, "\"Mute\"": 0})");
  // The bare PicPos is a different key, so the default 2 stays, while the quoted Mute replaces its
  // default 1 with 0.
  EXPECT_EQ(settings.Get(kPicPos), 2);
  EXPECT_EQ(settings.Get(kMute), 0);
}

TEST_F(SettingsTest, ValuesAreReadOnceAndTheCacheIsTheTruth) {
  Settings settings(home_);
  WriteText(settings.File(), R"({"\"Sleep time\"": 2})");
  EXPECT_EQ(settings.Get(kSleepTime), 2);
  WriteText(settings.File(), R"({"\"Sleep time\"": 0})");
  EXPECT_EQ(settings.Get(kSleepTime), 2);
}

TEST_F(SettingsTest, ADamagedFileLeavesDefaultsAndIsKeptAside) {
  Settings settings(home_);
  WriteText(settings.File(), "{ not json");
  EXPECT_EQ(settings.Get(kPicPos), 2);
  // Writing needs a readable file again, so the unreadable text is moved to a name ending in
  // ".damaged" instead of being lost.
  ASSERT_TRUE(settings.Set(kIconSmoothing, 1));
  EXPECT_EQ(Text(settings.File().string() + ".damaged"), "{ not json");
  EXPECT_EQ(Settings(home_).Get(kIconSmoothing), 1);
}

TEST_F(SettingsTest, TheFirstStartTakesTheLanguageFromTheLocaleAndKeepsIt) {
  struct Case {
    const char* lang;
    int32_t language;
  };
  for (const Case c : {Case{"de_DE.UTF-8", 1}, Case{"fr_CA.UTF-8", 2}, Case{"en_GB.UTF-8", 0}, Case{"C", 0}}) {
    std::filesystem::remove_all(home_);
    // Both variables take precedence over LANG and would hide the case's value if the environment
    // had them set.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", c.lang, 1);
    Settings settings(home_);
    EXPECT_EQ(settings.ChooseLanguage(), c.language) << c.lang;
    // A changed locale shows that the first choice was stored: after fr_CA the answer stays 2,
    // where a new choice would give 1.
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(Settings(home_).ChooseLanguage(), c.language) << "kept after " << c.lang;
  }
}

TEST_F(SettingsTest, PacingFollowsTheFormula) {
  EXPECT_EQ(Settings::TimerPeriod(0), 10);
  EXPECT_EQ(Settings::TimerPeriod(1), 30);
  EXPECT_EQ(Settings::TimerPeriod(2), 60);
  // The expected periods fit 5 * (s * (s + 3) + 2): 0 gives 10, 1 gives 30, 2 gives 60 and 9 gives
  // 550.
  EXPECT_EQ(Settings::TimerPeriod(9), 5 * (9 * 12 + 2));
  // Any stored value gives a period from 10 ms to a minute, never an overflow.
  for (int32_t s : {INT32_MIN, -2147483647, -100000, -200, 200, 100000, INT32_MAX}) {
    EXPECT_EQ(Settings::TimerPeriod(s), 60'000) << s;
  }
  for (const int32_t s : {-1, -2, -3}) EXPECT_EQ(Settings::TimerPeriod(s), 10) << s;  // 0 or 10 by the formula
}

TEST_F(SettingsTest, NumbersBeyondThirtyTwoBitsAreRefusedNotWrapped) {
  struct Case {
    const char* stored;
    int32_t read;
  } cases[] = {
      {"18446744073709551615", -1},  // the default: 2^64 − 1 would wrap to −1 otherwise
      {"9223372036854775808", -1},
      {"4294967296", -1},
      {"4294967294", -2},  // the 32-bit pattern of −2, as stored
      {"-2147483649", -1},
      {"-2147483648", INT32_MIN},
      {"2", 2},
  };
  // A new Settings for each case, because a cached Language would hide the next number. Refused
  // numbers give the default -1, where wrapping would show: 4294967296 would become 0 and
  // -2147483649 would become 2147483647.
  for (const Case& c : cases) {
    Settings settings(home_);
    WriteText(settings.File(), std::string(R"({"\"Language\"": )") + c.stored + "}");
    EXPECT_EQ(settings.Get(kLanguage), c.read) << c.stored;
  }
  // What is read is then used safely: the largest pace is a minute.
  Settings settings(home_);
  WriteText(settings.File(), R"({"\"Sleep time\"": -2147483648})");
  EXPECT_EQ(Settings::TimerPeriod(settings.Get(kSleepTime)), 60'000);
}

TEST_F(SettingsTest, AutostartNamesExactlyThisPlayer) {
  Settings settings(home_);
  // The space in the path is deliberate: without quotes the Exec line would be split there into a
  // program and an argument.
  const std::filesystem::path player = "/opt/glimmer deck/glimmerdeck";
  EXPECT_FALSE(settings.IsAutostartSelf(player));
  ASSERT_TRUE(settings.SetAutostart(true, player));
  EXPECT_TRUE(settings.IsAutostartSelf(player));
  EXPECT_FALSE(settings.IsAutostartSelf("/usr/bin/glimmerdeck"));  // another copy
  EXPECT_NE(Text(settings.AutostartFile()).find("Exec=\"/opt/glimmer deck/glimmerdeck\""), std::string::npos);
  ASSERT_TRUE(settings.SetAutostart(false, player));
  EXPECT_FALSE(std::filesystem::exists(settings.AutostartFile()));
}

}  // namespace
}  // namespace gd
