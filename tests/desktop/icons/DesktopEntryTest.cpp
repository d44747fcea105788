/*
 * Reads launcher files, finds the user's desktop folder and lists its entries, using real files in
 * temporary folders. The listing gives names only; each name is then read as an item, and that
 * second step may still turn it down. The folder lookup depends on HOME and XDG_CONFIG_HOME, which
 * belong to the whole process, so its test changes them and puts them back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "desktop/icons/DesktopEntry.h"
#include "desktop/icons/DesktopFolder.h"
#include "tests/desktop/icons/TempFolder.h"

namespace gd {
namespace {

using Args = std::vector<std::string>;

TEST(ReadDesktopEntry, ReadsTheDesktopEntryGroupWithEscapesAndTheLocalisedName) {
  TempFolder folder;
  // Name and Exec also appear in the groups before and after [Desktop Entry]; neither may leak
  // into the result.
  const auto file = folder.Write("editor.desktop",
                                 "# comment\n"
                                 "[Other]\nName=Wrong\n"
                                 "[Desktop Entry]\n"
                                 "Type=Application\n"
                                 "Name=Editor\nName[de]=Bearbeiter\nName[de_AT]=Editor AT\n"
                                 "Icon=accessories\\stext\\seditor\n"
                                 "Exec=edit\n"
                                 "[Desktop Action New]\nName=New\nExec=other\n");
  const auto english = ReadDesktopEntry(file, "C");
  ASSERT_TRUE(english);
  EXPECT_EQ(english->type, "Application");
  EXPECT_EQ(english->name, "Editor");
  EXPECT_EQ(english->icon, "accessories text editor");  // an escaped space
  // There is no Name[de_DE], so the encoding and then the country are dropped until Name[de]
  // matches. For de_AT the exact key exists and is preferred to the plain language.
  EXPECT_EQ(ReadDesktopEntry(file, "de_DE.UTF-8")->name, "Bearbeiter");
  EXPECT_EQ(ReadDesktopEntry(file, "de_AT")->name, "Editor AT");

  // Text without the group and a file that can't be read both give an empty result.
  EXPECT_FALSE(ReadDesktopEntry(folder.Write("plain.desktop", "just text\n")));
  EXPECT_FALSE(ReadDesktopEntry(folder.Desktop() / "missing.desktop"));
}

TEST(DesktopFolder, ComesFromUserDirsOrDefaultsToDesktopInHome) {
  struct Case {
    const char* userDirs;  // null: no file
    const char* expected;
  };
  const std::vector<Case> cases = {
      {nullptr, "/home/u/Desktop"},
      {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "/home/u/Schreibtisch"},
      {"# comment\nXDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_DESKTOP_DIR=\"/data/desk\"\n", "/data/desk"},
      {"XDG_DESKTOP_DIR=\"$HOME\"\n", "/home/u"},
      {"XDG_DESKTOP_DIR=\"relative/desk\"\n", "/home/u/Desktop"},  // not allowed: the default
  };
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  // Kept as a copy, because the pointer from getenv may no longer be valid after setenv. The
  // pointer itself is later only tested for null, to tell an unset variable from an empty one.
  const std::string savedConfigText = savedConfig ? savedConfig : "";
  setenv("HOME", "/home/u", 1);
  for (const Case& c : cases) {
    // A new folder for each case, so that the null case finds no user-dirs.dirs left by another.
    TempFolder config;
    setenv("XDG_CONFIG_HOME", config.Root().c_str(), 1);
    if (c.userDirs) std::ofstream(config.Root() / "user-dirs.dirs") << c.userDirs;
    EXPECT_EQ(UserDesktopFolder(), std::filesystem::path(c.expected))
        << (c.userDirs ? c.userDirs : "(none)");
  }
  setenv("HOME", savedHome.c_str(), 1);
  if (savedConfig) {
    setenv("XDG_CONFIG_HOME", savedConfigText.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

TEST(DesktopFolder, ListsShownEntriesInNameOrderAndReadsLauncherLabels) {
  TempFolder folder;
  folder.Write("b.txt", "b");
  folder.Write("A.txt", "a");
  folder.Write(".hidden", "h");
  folder.Write("gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nExec=x\nHidden=true\n");
  folder.Write("tool.desktop", "[Desktop Entry]\nType=Application\nName=My Tool\nIcon=utilities-terminal\nExec=x\n");
  std::filesystem::create_directory(folder.Desktop() / "docs");
  // Dot files are left out by name alone. gone.desktop is still listed, since its Hidden key is
  // only seen when the item is read below.
  EXPECT_EQ(ListDesktopNames(folder.Desktop()), (Args{"A.txt", "b.txt", "docs", "gone.desktop", "tool.desktop"}));

  const auto tool = ReadDesktopItem(folder.Desktop(), "tool.desktop");
  ASSERT_TRUE(tool);
  EXPECT_TRUE(tool->launcher);
  EXPECT_EQ(tool->label, "My Tool");
  EXPECT_EQ(tool->icon, "utilities-terminal");
  EXPECT_TRUE(ReadDesktopItem(folder.Desktop(), "docs")->directory);
  EXPECT_FALSE(ReadDesktopItem(folder.Desktop(), "gone.desktop"));
  EXPECT_FALSE(ReadDesktopItem(folder.Desktop(), "missing.txt"));
  // A folder that doesn't exist gives an empty list, not an exception.
  EXPECT_TRUE(ListDesktopNames(folder.Root() / "no-such-folder").empty());
}

}  // namespace
}  // namespace gd
