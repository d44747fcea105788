// The autostart entry's Exec value: both levels of quoting and the percent
// sign, read back the way a session reads it; entries switched off.

#include <gtest/gtest.h>

#include "host/AutostartEntry.h"

namespace gd {
namespace {

// One path and the exact Exec text it must become, checked in both directions.
struct ExecCase {
  const char* name;
  const char* path;
  const char* exec;  // as it stands in the file
};

// GoogleTest finds this overload by argument type and prints the case's name in failures instead
// of the struct's raw bytes.
void PrintTo(const ExecCase& c, std::ostream* os) {
  *os << c.name;
}

class AutostartExecTest : public testing::TestWithParam<ExecCase> {};

TEST_P(AutostartExecTest, IsEscapedAndReadsBackAsThePath) {
  const ExecCase& c = GetParam();
  EXPECT_EQ(AutostartExecValue(c.path), c.exec);
  EXPECT_EQ(ParseExecValue(c.exec), std::vector<std::string>{c.path});
  const std::string entry = AutostartEntryText(c.path);
  EXPECT_NE(entry.find(std::string("\nExec=") + c.exec + "\n"), std::string::npos) << entry;
  // The entry must match the whole path: with one letter added, the same entry no longer counts.
  EXPECT_TRUE(AutostartEntryStarts(entry, c.path));
  EXPECT_FALSE(AutostartEntryStarts(entry, std::string(c.path) + "x"));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AutostartExecTest,
    testing::Values(ExecCase{"Plain", "/usr/bin/glimmerdeck", "/usr/bin/glimmerdeck"},
                    ExecCase{"Space", "/opt/glimmer deck/glimmerdeck",
                             R"("/opt/glimmer deck/glimmerdeck")"},
                    ExecCase{"DoubleQuote", R"(/home/a"b/gd)", R"("/home/a\\"b/gd")"},
                    ExecCase{"SingleQuote", "/home/it's/gd", R"("/home/it's/gd")"},
                    ExecCase{"Dollar", "/x/$HOME/gd", R"("/x/\\$HOME/gd")"},
                    ExecCase{"Backtick", "/x/a`b/gd", R"("/x/a\\`b/gd")"},
                    ExecCase{"Backslash", R"(/x/back\slash/gd)", R"("/x/back\\\\slash/gd")"},
                    ExecCase{"Percent", "/x/100%/gd", "/x/100%%/gd"},
                    ExecCase{"PercentAndSpace", "/x/50% off/gd", R"("/x/50%% off/gd")"},
                    ExecCase{"Tab", "/x/a\tb/gd", R"("/x/a\tb/gd")"},
                    ExecCase{"Everything", R"(/x/ "$\%'`/gd)", R"("/x/ \\"\\$\\\\%%'\\`/gd")"}),
    [](const testing::TestParamInfo<ExecCase>& info) { return info.param.name; });

TEST(AutostartEntryTest, MalformedExecValuesStartNothing) {
  // In turn: a quote never closed, a bare semicolon, a field code, a lone percent sign, an unknown
  // escape and a backslash with nothing after it. Each must give no value at all, not the part
  // read so far.
  for (const char* value :
       {R"("/open/quote)", "/a b;c", "/x/%f", "/x/100%", R"("/x/\q")", "trailing\\"}) {
    EXPECT_EQ(ParseExecValue(value), std::nullopt) << value;
  }
}

TEST(AutostartEntryTest, AnEntrySwitchedOffOrStartingSomethingElseDoesNotCount) {
  const std::string player = "/opt/gd/glimmerdeck";
  const std::string on = AutostartEntryText(player);
  EXPECT_TRUE(AutostartEntryStarts(on, player));
  // The value of Hidden decides, not its presence: the same line with false leaves the entry on.
  EXPECT_FALSE(AutostartEntryStarts(on + "Hidden=true\n", player));
  EXPECT_TRUE(AutostartEntryStarts(on + "Hidden=false\n", player));
  std::string disabled = on;
  // 30 is the length of the text being replaced, "=true" included. If the entry lacked that line,
  // find would give npos and replace would throw.
  disabled.replace(disabled.find("X-GNOME-Autostart-enabled=true"), 30,
                   "X-GNOME-Autostart-enabled=false");
  EXPECT_FALSE(AutostartEntryStarts(disabled, player));
  // Arguments make it another command; an Exec line in another group is not the entry's.
  EXPECT_FALSE(
      AutostartEntryStarts("[Desktop Entry]\nExec=/opt/gd/glimmerdeck --window\n", player));
  EXPECT_FALSE(AutostartEntryStarts("[Desktop Action x]\nExec=/opt/gd/glimmerdeck\n", player));
  // A comment line, spaces around the equals sign and a trailing space are all accepted in a
  // hand-written entry.
  EXPECT_TRUE(AutostartEntryStarts(
      "# written by hand\n[Desktop Entry]\nExec = /opt/gd/glimmerdeck \n", player));
  EXPECT_FALSE(AutostartEntryStarts("", player));
}

}  // namespace
}  // namespace gd
