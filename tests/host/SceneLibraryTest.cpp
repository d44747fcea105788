// The scene library: `glimmerdeck add` keeps a copy of each good file and
// explains each bad one, `list` shows the carried scene first and then the
// kept documents, `remove` takes a kept document out and never the carried
// scene; removing the scene that plays makes the carried one play.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "host/DocumentSource.h"
#include "host/SceneChoice.h"
#include "host/SceneClasses.h"
#include "host/SceneLibrary.h"
#include "host/Settings.h"
#include "tools/SampleDocument.h"

namespace gd {
namespace {

// The parent folder is made first, since an output stream creates a file but no folders, and the
// scenes folder does not exist until a scene is written there.
void Write(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct CommandRun {
  int code;
  std::string output;  // standard output and error together
};

// Each test works in a folder named after itself, so no two tests share a library or settings.
// Code called directly gets scenes_ and root_/config as paths, while the command finds the same
// two places through its environment. That is why a test can change the library with one and check
// the result with the other.
class SceneLibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    // Comes before any document is read: reading looks up each stored class name in the registries
    // that this call fills.
    RegisterSceneClasses();
    root_ = std::filesystem::path(testing::TempDir()) /
            ("library-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left, as leftover copies would change the
    // numbered names and the counts.
    std::filesystem::remove_all(root_);
    // Has to be the folder the command derives from XDG_DATA_HOME, which Glimmerdeck() sets to
    // root_/data.
    scenes_ = root_ / "data" / "glimmerdeck" / "scenes";
    document_ = WriteDocument(MakeSampleDocument());
    SceneDocument one = MakeSampleDocument();
    // Dropping the second slide changes the bytes but not the scene's name, which comes from the
    // first slide. Both documents are therefore called "Meadow", and only their contents tell them
    // apart.
    one.root->Slides().resize(1);
    oneSlide_ = WriteDocument(one);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // The player's command with the test's own data and configuration folders
  // and no display to tell.
  CommandRun Glimmerdeck(const std::string& arguments) {
    // The single quotes keep a path with spaces in one piece for the shell, and 2>&1 is needed
    // because popen hands over standard output alone.
    const std::string command = "env DISPLAY= XDG_DATA_HOME='" + (root_ / "data").string() + "' XDG_CONFIG_HOME='" +
                                (root_ / "config").string() + "' '" + GD_PLAYER_EXECUTABLE + "' " + arguments + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    CommandRun run{-1, {}};
    std::array<char, 4096> buffer;
    // Reads until the end of the output before closing: a pipe holds only so much, and closing it
    // early could end a command that is still writing.
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;) run.output.append(buffer.data(), n);
    // Releasing the pointer first leaves this as the one pclose; the deleter is there for an
    // exception on the way and would otherwise close the pipe a second time.
    const int status = pclose(pipe.release());
    // An exit status exists only after a normal exit. Anything else becomes -1, which matches
    // neither the 0 nor the 1 the tests expect.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  // Keeps the order of ListLibrary and includes damaged documents, so a refused file that was
  // copied all the same would show up here.
  std::vector<std::string> KeptFiles() {
    std::vector<std::string> names;
    for (const LibraryScene& scene : ListLibrary(scenes_)) {
      if (!scene.Carried()) names.push_back(scene.file.filename());
    }
    return names;
  }

  std::filesystem::path root_, scenes_;
  std::vector<uint8_t> document_;  // the sample: two slides, the first one "Meadow"
  std::vector<uint8_t> oneSlide_;  // the sample with its first slide only
};

TEST_F(SceneLibraryTest, AddingKeepsEachSceneOnceAndRefusesDamagedFiles) {
  const auto rain = root_ / "in" / "rain.kvr";
  Write(rain, document_);
  const auto sameBytes = root_ / "in" / "copy-of-rain.kvr";
  Write(sameBytes, document_);
  const auto otherRain = root_ / "other" / "rain.kvr";
  Write(otherRain, oneSlide_);
  const auto damaged = root_ / "in" / "damaged.kvr";
  Write(damaged, std::vector<uint8_t>(document_.begin(), document_.begin() + 40));
  Write(root_ / "in" / "player", std::vector<uint8_t>(4096, 0x90));
  const auto packed = root_ / "in" / "storm";
  std::string error;
  ASSERT_TRUE(PackPlayer(root_ / "in" / "player", oneSlide_, packed, &error)) << error;

  // Added one after the other into one library.
  struct Case {
    std::filesystem::path file;
    const char* copy;     // the library's file for it; none: refused
    bool alreadyKept;     // the same bytes were there already
    const char* because;  // part of the reason a refused file gets
  };
  // The order matters, as each case meets the copies made before it. The packed player, for
  // example, gives rain-2.kvr only because otherRain, with the same document, was kept just
  // before; in an empty library its copy would be named after storm.
  const Case cases[] = {
      {rain, "rain.kvr", false, nullptr},
      {rain, "rain.kvr", true, nullptr},
      {sameBytes, "rain.kvr", true, nullptr},               // the same scene under another name
      {otherRain, "rain-2.kvr", false, nullptr},            // another scene of the same name
      {packed, "rain-2.kvr", true, nullptr},                // its document, carried by an executable
      {GD_TEST_WINDOWS_PLAYER, "rain.kvr", true, nullptr},  // it carries the sample too
      {damaged, nullptr, false, "Cannot open file: Wrong file format."},
      {root_ / "in" / "missing.kvr", nullptr, false, "no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto before = KeptFiles();
    std::string why;
    const auto kept = KeepSceneCopy(c.file, scenes_, &why);
    // A case without a copy is a refusal, and only those carry a reason; searching for the null
    // pointer of the others would be undefined.
    if (!c.copy) {
      EXPECT_FALSE(kept);
      EXPECT_NE(why.find(c.because), std::string::npos) << why;
      EXPECT_EQ(KeptFiles(), before);
      continue;
    }
    ASSERT_TRUE(kept) << why;
    EXPECT_EQ(kept->copy, scenes_ / c.copy);
    EXPECT_EQ(kept->alreadyKept, c.alreadyKept);
  }
  // Eight cases leave two files, one for each distinct content. "rain-2.kvr" sorts first because
  // '-' comes before '.'.
  EXPECT_EQ(KeptFiles(), (std::vector<std::string>{"rain-2.kvr", "rain.kvr"}));
}

TEST_F(SceneLibraryTest, TheListStartsWithTheCarriedSceneAndTellsADamagedDocument) {
  Write(scenes_ / "rain.kvr", document_);
  Write(scenes_ / "drizzle.kvr", oneSlide_);
  Write(scenes_ / "broken.kvr", {'K', 'V', 'R'});
  Write(scenes_ / "notes.txt", {'h', 'i'});  // not a scene document

  const std::vector<LibraryScene> library = ListLibrary(scenes_);
  // The carried scene and three .kvr files; notes.txt does not count.
  ASSERT_EQ(library.size(), 4u);
  EXPECT_TRUE(library[0].Carried());
  EXPECT_EQ(library[0].name, SceneName(LoadPlayerDocument(std::nullopt), {}));
  EXPECT_EQ(library[0].bytes, CarriedDocument().size());
  struct Expected {
    const char* file;
    const char* name;
    size_t slides, bytes;
    bool damaged;
  };
  // In order of file name, not of writing. The damaged document is still listed: it takes its name
  // from the file, has no slides, and reports its 3 bytes.
  const Expected expected[] = {{"broken.kvr", "broken", 0, 3, true},
                               {"drizzle.kvr", "Meadow", 1, oneSlide_.size(), false},
                               {"rain.kvr", "Meadow", 2, document_.size(), false}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    // Entry 0 is the carried scene, so the kept files start at 1.
    const LibraryScene& scene = library[i + 1];
    SCOPED_TRACE(scene.file);
    EXPECT_EQ(scene.file, scenes_ / expected[i].file);
    EXPECT_EQ(scene.name, expected[i].name);
    EXPECT_EQ(scene.slides, expected[i].slides);
    EXPECT_EQ(scene.bytes, expected[i].bytes);
    EXPECT_EQ(!scene.problem.empty(), expected[i].damaged) << scene.problem;
  }
}

TEST_F(SceneLibraryTest, RemovingTheChosenSceneFallsBackToTheCarriedOne) {
  Write(scenes_ / "rain.kvr", document_);
  Write(scenes_ / "drizzle.kvr", oneSlide_);
  Settings settings(root_ / "config");
  ASSERT_TRUE(settings.Set(kScene, (scenes_ / "rain.kvr").string()));

  struct Case {
    std::string name;
    bool found, removed, fellBack;
    const char* because;
  };
  // Run in order on one library: drizzle is found without its extension, then is gone. The third
  // name would lead to an existing file if joined to the folder, yet it is not found, so a name
  // cannot reach through a path. The last one is the chosen scene, which makes it the one that
  // falls back.
  for (const Case& c :
       {Case{"drizzle", true, true, false, nullptr}, Case{"drizzle", false, false, false, nullptr},
        Case{"../scenes/rain.kvr", false, false, false, nullptr}, Case{"rain.kvr", true, true, true, nullptr}}) {
    SCOPED_TRACE(c.name);
    const auto file = FindLibraryScene(c.name, scenes_);
    EXPECT_EQ(!file.empty(), c.found);
    if (file.empty()) continue;
    // Starts as true so that the drizzle case, which expects false, proves that the call sets it.
    bool fellBack = true;
    std::string why;
    EXPECT_EQ(RemoveLibraryScene(file, settings, &fellBack, nullptr, &why), c.removed) << why;
    EXPECT_EQ(fellBack, c.fellBack);
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  // The empty setting stands for the carried scene. A new Settings reads it from the file, not
  // from the cache of the object that made the change.
  EXPECT_EQ(Settings(root_ / "config").Get(kScene), "");
  std::string why;
  EXPECT_FALSE(RemoveLibraryScene({}, settings, nullptr, nullptr, &why));
  EXPECT_EQ(why, "the carried scene cannot be removed");
}

// The commands themselves: exit status 1 when any file was refused, the
// others added all the same; the list marks the scene that plays.
TEST_F(SceneLibraryTest, TheCommandsAddListAndRemove) {
  Write(root_ / "in" / "rain.kvr", document_);
  Write(root_ / "in" / "broken.kvr", {'K', 'V', 'R'});
  // The damaged file goes first, to show that a refusal does not stop the files after it.
  CommandRun run = Glimmerdeck("add '" + (root_ / "in" / "broken.kvr").string() + "' '" +
                               (root_ / "in" / "rain.kvr").string() + "'");
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find("glimmerdeck add: Cannot open file: Wrong file format."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Added \"Meadow\" as rain.kvr"), std::string::npos) << run.output;
  EXPECT_EQ(KeptFiles(), std::vector<std::string>{"rain.kvr"});

  // Choosing the copy that is already kept adds no second one, so removing rain later empties the
  // library.
  ASSERT_EQ(Glimmerdeck("set '" + (scenes_ / "rain.kvr").string() + "'").code, 0);
  run = Glimmerdeck("list");
  EXPECT_EQ(run.code, 0) << run.output;
  const std::string carried = SceneName(LoadPlayerDocument(std::nullopt), {});
  const auto carriedAt = run.output.find("  " + carried), rainAt = run.output.find("* Meadow");
  // Both positions are checked before they are compared: npos is the largest value, so a missing
  // "* Meadow" would otherwise pass as coming later.
  ASSERT_NE(carriedAt, std::string::npos) << run.output;
  ASSERT_NE(rainAt, std::string::npos) << run.output;
  EXPECT_LT(carriedAt, rainAt);
  EXPECT_NE(run.output.find("(carried by the player)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("2 slides"), std::string::npos) << run.output;

  run = Glimmerdeck("remove carried");
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("the carried scene cannot be removed"), std::string::npos) << run.output;
  run = Glimmerdeck("remove rain");
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("The wallpaper is the carried scene again."), std::string::npos) << run.output;
  EXPECT_TRUE(KeptFiles().empty());
  EXPECT_EQ(Settings(root_ / "config").Get(kScene), "");
  // Nothing is kept under that name any more, and that counts as a failure too.
  EXPECT_EQ(Glimmerdeck("remove rain").code, 1);
}

}  // namespace
}  // namespace gd
