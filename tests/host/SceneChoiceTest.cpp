// Choosing the wallpaper: `glimmerdeck set FILE` checks the file, keeps a copy
// of its scene document among the user's scenes and makes the "Scene"
// setting name it; what cannot be used changes nothing. The player plays the
// carried scene while the setting names nothing that plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/DocumentSource.h"
#include "host/SceneChoice.h"
#include "host/SceneClasses.h"
#include "host/Settings.h"
#include "tools/SampleDocument.h"

namespace gd {
namespace {

std::vector<uint8_t> Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The files a folder holds, by name.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class SceneChoiceTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterSceneClasses();
    root_ = std::filesystem::path(testing::TempDir()) /
            ("scene-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(root_);
    scenes_ = root_ / "data" / "glimmerdeck" / "scenes";
    document_ = WriteDocument(MakeSampleDocument());
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::filesystem::path root_, scenes_;
  std::vector<uint8_t> document_;  // the sample: its first slide is "Meadow"
};

TEST_F(SceneChoiceTest, GoodFilesAreCopiedAndChosenOthersChangeNothing) {
  const auto good = root_ / "in" / "rain.kvr";
  Write(good, document_);
  const auto damaged = root_ / "in" / "damaged.kvr";
  std::vector<uint8_t> cut(document_.begin(), document_.begin() + static_cast<std::ptrdiff_t>(document_.size() / 2));
  Write(damaged, cut);
  // Wallpaper executables: a player packed with the document after its own
  // bytes, and a Windows player carrying the sample as its resource.
  Write(root_ / "in" / "player", std::vector<uint8_t>(4096, 0x90));
  const auto packed = root_ / "in" / "storm";
  std::string error;
  ASSERT_TRUE(PackPlayer(root_ / "in" / "player", document_, packed, &error)) << error;
  const std::filesystem::path windows = GD_TEST_WINDOWS_PLAYER;
  ASSERT_TRUE(std::filesystem::exists(windows));
  const auto missing = root_ / "in" / "missing.kvr";

  struct Case {
    std::filesystem::path file;
    const char* copy;     // the copy's name, none when the file cannot be used
    const char* because;  // part of the error then
    std::vector<uint8_t> document = {};  // the copy's bytes
  };
  const Case cases[] = {
      {good, "rain.kvr", nullptr, document_},
      // The documents they carry, not the executables.
      {packed, "storm.kvr", nullptr, document_},
      {windows, "storm.kvr", nullptr, Bytes(GD_TEST_SAMPLE_DOCUMENT)},
      {damaged, nullptr, "Cannot open file: Wrong file format."},
      {missing, nullptr, "no such file"},
      {root_ / "in", nullptr, "is not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::remove_all(root_ / "config");
    std::filesystem::remove_all(scenes_);
    Settings settings(root_ / "config");
    ASSERT_TRUE(settings.Set(kScene, "/earlier/choice.kvr"));
    std::string why;
    const auto chosen = ChooseScene(c.file, settings, scenes_, &why);
    const std::string stored = Settings(root_ / "config").Get(kScene);
    if (!c.copy) {
      EXPECT_FALSE(chosen);
      EXPECT_NE(why.find(c.because), std::string::npos) << why;
      EXPECT_NE(why.find(c.file.string()), std::string::npos) << why;
      EXPECT_EQ(stored, "/earlier/choice.kvr");
      EXPECT_EQ(settings.Get(kScene), "/earlier/choice.kvr");
      EXPECT_TRUE(Names(scenes_).empty());
      continue;
    }
    ASSERT_TRUE(chosen) << why;
    EXPECT_EQ(chosen->copy, scenes_ / c.copy);
    EXPECT_EQ(chosen->name, "Meadow");
    EXPECT_EQ(Names(scenes_), std::vector<std::string>{c.copy});
    EXPECT_EQ(Bytes(chosen->copy), c.document);
    EXPECT_EQ(stored, chosen->copy.string());
  }
}

TEST_F(SceneChoiceTest, AnotherSceneOfTheSameNameKeepsItsCopy) {
  Settings settings(root_ / "config");
  const auto first = root_ / "a" / "rain.kvr";
  Write(first, document_);
  SceneDocument other = MakeSampleDocument();
  other.root->Slides().resize(1);
  const auto second = root_ / "b" / "rain.kvr";
  Write(second, WriteDocument(other));

  std::string error;
  ASSERT_TRUE(ChooseScene(first, settings, scenes_, &error)) << error;
  const auto chosen = ChooseScene(second, settings, scenes_, &error);
  ASSERT_TRUE(chosen) << error;
  EXPECT_EQ(chosen->copy, scenes_ / "rain-2.kvr");
  EXPECT_EQ(Bytes(scenes_ / "rain.kvr"), document_);
  // Choosing a scene again, or its copy itself, uses the copy there is.
  EXPECT_EQ(ChooseScene(first, settings, scenes_, &error)->copy, scenes_ / "rain.kvr");
  EXPECT_EQ(ChooseScene(scenes_ / "rain-2.kvr", settings, scenes_, &error)->copy, scenes_ / "rain-2.kvr");
  EXPECT_EQ(Names(scenes_), (std::vector<std::string>{"rain-2.kvr", "rain.kvr"}));
  EXPECT_EQ(settings.Get(kScene), (scenes_ / "rain-2.kvr").string());
}

// The settings file holds UTF-8 text: a file name that is not gets a copy
// named "scene", and the settings file stays readable.
TEST_F(SceneChoiceTest, AFileNameThatIsNoUtf8GivesACopyOfItsOwnName) {
  const auto odd = root_ / "in" / "r\xe9gen.kvr";
  Write(odd, document_);
  Settings settings(root_ / "config");
  ASSERT_TRUE(settings.Set(kPicPos, 1));
  std::string error;
  const auto chosen = ChooseScene(odd, settings, scenes_, &error);
  ASSERT_TRUE(chosen) << error;
  EXPECT_EQ(chosen->copy, scenes_ / "scene.kvr");
  Settings again(root_ / "config");
  EXPECT_EQ(again.Get(kScene), chosen->copy.string());
  EXPECT_EQ(again.Get(kPicPos), 1);
  EXPECT_FALSE(settings.Set(kScene, "/x/r\xe9gen.kvr"));
  EXPECT_EQ(Settings(root_ / "config").Get(kScene), chosen->copy.string());
}

TEST_F(SceneChoiceTest, ASettingThatNamesNothingPlayablePlaysTheCarriedScene) {
  const std::string carried = SceneName(LoadPlayerDocument(std::nullopt), {});
  Write(root_ / "good.kvr", document_);
  Write(root_ / "damaged.kvr", {'K', 'V', 'R'});
  struct Case {
    std::string setting;
    std::string name;
    bool problem;
  };
  for (const Case& c :
       {Case{"", carried, false}, Case{(root_ / "good.kvr").string(), "Meadow", false},
        Case{(root_ / "gone.kvr").string(), carried, true}, Case{(root_ / "damaged.kvr").string(), carried, true}}) {
    SCOPED_TRACE(c.setting);
    const PlayedScene scene = LoadChosenScene(c.setting);
    ASSERT_TRUE(scene.document.root);
    EXPECT_EQ(scene.name, c.name);
    EXPECT_EQ(!scene.problem.empty(), c.problem) << scene.problem;
    if (c.problem) {
      EXPECT_NE(scene.problem.find(c.setting), std::string::npos) << scene.problem;
    }
  }
}

TEST_F(SceneChoiceTest, AScenesNameIsItsFirstSlidesElseItsFilesName) {
  SceneDocument document = MakeSampleDocument();
  EXPECT_EQ(SceneName(document, "/x/rain.kvr"), "Meadow");
  for (auto& slide : document.root->Slides()) slide->Name().Set(u"");
  EXPECT_EQ(SceneName(document, "/x/rain.kvr"), "rain");
}

}  // namespace
}  // namespace gd
