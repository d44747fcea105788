// The private directory carried sound tracks are written to: names from
// stored paths never lead outside it or through a link, and what it wrote
// goes with it.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/sound/TrackDirectory.h"
#include "tests/platform/SoundFixture.h"

namespace gd {
namespace {

namespace fs = std::filesystem;

// A failed creation is recorded here without stopping the test, and the null pointer is still
// returned, so each caller asserts on the result before using it.
std::unique_ptr<TrackDirectory> MakeDirectory(const ScratchFolder& base) {
  std::string error;
  auto directory = TrackDirectory::Create(base.Path().string(), &error);
  EXPECT_NE(directory, nullptr) << error;
  return directory;
}

// Checks the naming rule alone, with no file system involved: both slash and backslash separate
// components, and only what follows the last one counts.
TEST(SoundTrackFilesTest, NamesKeepOnlyASafeLastComponent) {
  struct Case {
    std::string stored, name;
  };
  for (const Case& c : {
           // Only a leading dot is replaced, so ".." becomes "_.". An empty last component, as in
           // "dir/", falls back to "track". Replacement goes byte by byte: the two UTF-8 bytes of
           // one accented letter give two underscores. The limit is 120 bytes with the extension
           // kept, so 300 letters plus ".wav" become 116 + 4, while a name of exactly 120 bytes
           // keeps its length.
           Case{"C:\\Users\\Ann\\Music\\rain.wav", "rain.wav"},
           Case{"sounds/rain.ogg", "rain.ogg"},
           Case{"../../etc/x.wav", "x.wav"},
           Case{"..\\..\\x.wav", "x.wav"},
           Case{"/abs/dir/..", "_."},
           Case{"..", "_."},
           Case{".", "_"},
           Case{".profile", "_profile"},
           Case{"", "track"},
           Case{"dir/", "track"},
           Case{"bad:name?*|<>\".wav", "bad_name______.wav"},
           Case{"tab\tnew\nline.wav", "tab_new_line.wav"},
           Case{"m\xC3\xBCsic (live) +1.ogg", "m__sic (live) +1.ogg"},
           Case{std::string(300, 'a') + ".wav", std::string(116, 'a') + ".wav"},
           Case{"." + std::string(119, 'b'), "_" + std::string(119, 'b')},
       }) {
    EXPECT_EQ(SanitiseTrackName(c.stored), c.name) << c.stored;
  }
}

TEST(SoundTrackFilesTest, TheDirectoryIsNewAndPrivate) {
  ScratchFolder base;
  auto first = MakeDirectory(base);
  // Both directories are alive at once on the same base, so they can only coexist under different
  // names.
  auto second = MakeDirectory(base);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->Path(), second->Path());
  EXPECT_EQ(fs::path(first->Path()).parent_path(), base.Path());
  struct stat st {};
  ASSERT_EQ(stat(first->Path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask drops the file type bits, leaving the permissions: everything for the owner, nothing
  // for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SoundTrackFilesTest, HostileStoredPathsAreWrittenOnlyInside) {
  ScratchFolder base;
  // Targets the stored paths would reach if they were followed.
  fs::create_directories(base.Path() / "etc");
  auto directory = MakeDirectory(base);
  ASSERT_NE(directory, nullptr);
  const std::string inside = directory->Path();
  // Followed literally, the first path would land in the "etc" folder made above and the third in
  // the base folder itself, which is where the checks after the loop look.
  const std::vector<std::string> stored = {
      "../etc/x.wav", "../../../../../../tmp/y.wav", inside + "/../z.wav", "/abs/dir/..", "..", "a/b\\c.wav", "", "/",
  };
  for (size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(stored[i]);
    // Size and fill both depend on the index, for example 13 bytes of value 3 for the fourth path,
    // so content left from another entry cannot pass for this one.
    const std::vector<uint8_t> bytes(10 + i, static_cast<uint8_t>(i));
    const std::string path = directory->Write(stored[i], bytes);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(inside));
    // symlink_status looks at the entry itself; plain status would follow a link and accept its
    // target as a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_EQ(ReadBytes(path), bytes);
  }
  EXPECT_FALSE(fs::exists(base.Path() / "etc" / "x.wav"));
  EXPECT_FALSE(fs::exists(base.Path() / "z.wav"));
  // The two entries are "etc" and the track directory; a third would be a file written outside.
  EXPECT_EQ(std::distance(fs::directory_iterator(base.Path()), fs::directory_iterator()), 2);
}

TEST(SoundTrackFilesTest, APlantedLinkIsNotFollowed) {
  ScratchFolder base;
  const std::string target = base / "precious.txt";
  WriteBytes(target, {'k', 'e', 'e', 'p'});
  auto directory = MakeDirectory(base);
  ASSERT_NE(directory, nullptr);
  const std::string link = directory->Path() + "/rain.wav";
  // The link occupies the very name that the stored path below is reduced to.
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

  const std::vector<uint8_t> bytes = Tone(100, 440);
  const std::string path = directory->Write("C:\\sounds\\rain.wav", bytes);
  // The name is taken, so the file gets a number in front instead of replacing or opening the
  // link.
  EXPECT_EQ(path, directory->Path() + "/2-rain.wav");
  EXPECT_EQ(ReadBytes(path), bytes);
  EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_TRUE(fs::is_symlink(link));

  // Going away removes only what it wrote: the link stays, so does its target.
  const std::string inside = directory->Path();
  directory.reset();
  EXPECT_FALSE(fs::exists(inside + "/2-rain.wav"));
  // The link can only still be there if its directory is too, so a directory holding foreign
  // entries is not removed.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

TEST(SoundTrackFilesTest, TracksOfTheSameNameKeepTheirOwnBytes) {
  ScratchFolder base;
  auto directory = MakeDirectory(base);
  ASSERT_NE(directory, nullptr);
  // Both paths reduce to "rain.wav". The files are read back only after both writes, so an
  // overwritten first track would show.
  const std::string first = directory->Write("a/rain.wav", {1, 1, 1});
  const std::string second = directory->Write("b/rain.wav", {2, 2});
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadBytes(first), (std::vector<uint8_t>{1, 1, 1}));
  EXPECT_EQ(ReadBytes(second), (std::vector<uint8_t>{2, 2}));
}

TEST(SoundTrackFilesTest, EverythingWrittenGoesWithTheDirectory) {
  ScratchFolder base;
  auto directory = MakeDirectory(base);
  ASSERT_NE(directory, nullptr);
  const std::string inside = directory->Path();
  directory->Write("one.wav", {1});
  directory->Write("two.wav", {2});
  directory->Write("", {});
  directory.reset();
  EXPECT_FALSE(fs::exists(inside));
  EXPECT_TRUE(fs::is_empty(base.Path()));
}

TEST(SoundTrackFilesTest, ADirectoryStillThereGoesWhenTheProcessCallsExit) {
  // As when a library ends the process because the X connection broke: no
  // destructor of the running player runs.
  ScratchFolder base;
  // The block runs in a child process. Code 2, through _Exit, marks a failed setup and skips exit
  // handlers, so it can't be mistaken for the expected 1. std::exit doesn't destroy locals, and
  // release() gives up ownership, so only cleanup run at exit can remove the directory. The base
  // folder outlives the child, and the parent inspects it afterwards.
  EXPECT_EXIT(
      {
        auto directory = TrackDirectory::Create(base.Path().string(), nullptr);
        if (!directory || directory->Write("rain.wav", {1, 2, 3}).empty()) std::_Exit(2);
        static TrackDirectory* const kept = directory.release();  // never destroyed
        (void)kept;
        std::exit(1);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_TRUE(fs::is_empty(base.Path()));
}

TEST(SoundTrackFilesTest, ABaseThatDoesNotExistIsReported) {
  std::string error;
  // A missing base is not created on demand: the result is null and the message names the path.
  EXPECT_EQ(TrackDirectory::Create("/nonexistent/glimmerdeck/base", &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/glimmerdeck/base"), std::string::npos) << error;
}

}  // namespace
}  // namespace gd
