// The interface's languages, site pages and pictures, and the test program's
// entry point: one QApplication on Qt's offscreen platform for all UI tests.

#include <QApplication>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <fstream>

#include "host/Languages.h"
#include "host/SitePage.h"
#include "host/Thumbnail.h"
#include "host/UiPictures.h"
#include "tests/host/UiTestFixture.h"

namespace gd {
namespace {

TEST(LanguagesTest, SettingsChooseTheLanguageAndOthersMeanEnglish) {
  struct Case {
    int32_t setting;
    uint16_t id;
    std::string_view title;
  };
  // One object serves all the cases in turn. As -1 comes right after French, its English result
  // shows that an unknown setting goes back to English and does not keep the last language.
  Languages languages;
  for (const Case& c : {Case{0, 1033, "Settings"}, Case{1, 1031, "Einstellungen"}, Case{2, 1036, "Paramètres"},
                        Case{-1, 1033, "Settings"}, Case{3, 1033, "Settings"}}) {
    languages.SelectLanguage(c.setting);
    EXPECT_EQ(languages.LanguageId(), c.id) << c.setting;
    EXPECT_EQ(languages.LocalizedString(kSettingsTitleString), c.title) << c.setting;
  }
}

TEST(LanguagesTest, EveryLanguageHasEveryStringAndTheSameMenuCommands) {
  const auto tables = BuiltInLanguageTables();
  ASSERT_EQ(tables.size(), 3u);
  const LanguageTable& english = tables[0];
  // Collects the commands of a menu, in order, with 0 for separators.
  auto commands = [](const MenuTemplate& menu) {
    std::vector<int32_t> ids;
    // A lambda cannot name itself, so walk receives itself as self. It adds an item's command
    // before those of its children, so nested menus are compared by order as well.
    auto walk = [&](auto& self, const std::vector<MenuItem>& items) -> void {
      for (const MenuItem& item : items) {
        ids.push_back(item.command);
        self(self, item.items);
      }
    };
    walk(walk, menu.popups);
    return ids;
  };
  for (const LanguageTable& table : tables) {
    // The ids 300 to 323 without the two skipped ones make 22 strings that each table must hold,
    // and an empty text counts as missing.
    for (int id = 300; id <= 323; ++id) {
      if (id == 307 || id == 319) continue;  // no such strings
      const bool found = std::any_of(table.strings.begin(), table.strings.end(),
                                     [&](const StringEntry& e) { return e.id == id && !e.text.empty(); });
      EXPECT_TRUE(found) << "language " << table.languageId << " string " << id;
    }
    ASSERT_EQ(table.menus.size(), 1u);
    EXPECT_EQ(commands(table.menus[0]), commands(english.menus[0])) << table.languageId;
  }
}

// German lacks a string and the menu; French lacks the whole table.
const std::vector<LanguageTable>& PartialTables() {
  // Built once on the first call and kept for the whole run, so the returned reference stays
  // valid. The built-in tables are copied, which leaves them whole for the other tests.
  static const std::vector<LanguageTable> tables = [] {
    std::vector<LanguageTable> t(BuiltInLanguageTables().begin(), BuiltInLanguageTables().end());
    // The tables come in the order English, German, French: the last one goes here, and t[1] below
    // is German.
    t.pop_back();
    auto& german = t[1];
    std::erase_if(german.strings, [](const StringEntry& e) { return e.id == kIconsTabString; });
    german.menus.clear();
    return t;
  }();
  return tables;
}

TEST(LanguagesTest, AMissingStringOrMenuFallsBackToEnglish) {
  Languages languages(PartialTables());
  languages.SelectLanguage(1);
  // German was chosen but lacks this string, so the English one comes back. The next lines show
  // that the fallback works string by string: "Desktopsymbole anzeigen" is still German.
  EXPECT_EQ(languages.LocalizedString(kIconsTabString), "Icons");
  EXPECT_EQ(languages.LocalizedString(kAnimationTabString), "Animation");
  EXPECT_EQ(languages.LocalizedString(kShowIconsString), "Desktopsymbole anzeigen");
  ASSERT_NE(languages.LocalizedMenu(kTrayMenuId), nullptr);
  EXPECT_EQ(languages.LocalizedMenu(kTrayMenuId)->popups[0].items[0].text, "Settings...");
  // With two tables left, setting 2 has none of its own, and the strings come from English.
  languages.SelectLanguage(2);
  EXPECT_EQ(languages.LocalizedString(kHideWindowString), "Hide this window");
  // Not in any table: empty, never a crash.
  EXPECT_EQ(languages.LocalizedString(999), "");
  EXPECT_EQ(languages.LocalizedMenu(999), nullptr);
}

TEST(SitePageTest, TheAddressStartsFromTheLanguagesSiteBase) {
  const QString root = SiteRoot();
  ASSERT_TRUE(root.startsWith("https://")) << root.toStdString();
  ASSERT_TRUE(root.endsWith('/'));
  const QString query = "?a=1";
  EXPECT_EQ(SiteAddress(0, query), root + "?a=1");
  EXPECT_EQ(SiteAddress(1, query), root + "de/?a=1");
  EXPECT_EQ(SiteAddress(2, query), root + "fr/?a=1");
  EXPECT_EQ(SiteAddress(-1, query), root + "?a=1");  // never a bare query
  // The query alone has 600 characters, yet the result has 519 in all, base included: long
  // addresses are cut to that length.
  EXPECT_EQ(SiteAddress(0, QString(600, 'x')).size(), 519);
}

TEST(SitePageTest, TheQueriesCarryTheirTrackingParameters) {
  const Languages languages;
  const std::string more(languages.EnglishString(kMoreWallpapersQueryString));
  const std::string faq(languages.EnglishString(kFaqQueryString));
  // rfind with position 0 can match just at the start, so this is a prefix test. This query
  // follows the site base directly, while the FAQ one names a page before its '?'.
  EXPECT_EQ(more.rfind("?", 0), 0u) << more;
  EXPECT_EQ(faq.rfind("ipage.php?", 0), 0u) << faq;
  EXPECT_NE(faq.find("about=faq"), std::string::npos);
  for (const std::string& query : {more, faq}) {
    for (const char* parameter : {"utm_source=", "utm_medium=", "utm_campaign=", "utm_nooverride=1"})
      EXPECT_NE(query.find(parameter), std::string::npos) << query << " lacks " << parameter;
  }
  EXPECT_NE(more.find("utm_content=find_more"), std::string::npos);
  EXPECT_NE(faq.find("utm_content=help"), std::string::npos);
}

// A stand-in xdg-open on PATH that writes its arguments, one a line.
class BrowserTest : public UiTest {
 protected:
  // The base class runs first because it sets home_ and empties that directory. PATH is then
  // replaced, not extended, so an xdg-open installed on the machine is not found.
  void SetUp() override {
    UiTest::SetUp();
    bin_ = home_ / "path";
    std::filesystem::create_directories(bin_);
    // getenv gives null for an unset variable, which a std::string must not be built from.
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", bin_.c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    UiTest::TearDown();
  }
  // The script names its shell by full path and uses just shell built-ins, since PATH leads to no
  // other programs during the test. The temporary stream is closed at the end of its statement, so
  // the file is complete before it becomes executable.
  void InstallXdgOpen() {
    const auto script = bin_ / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << (home_ / "opened").string()
                          << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }
  std::string Opened() {
    // The browser is started detached: wait for it, at most ten seconds.
    auto written = [&] {
      std::error_code ec;
      // The shell creates the file before printf fills it, so existence alone is not enough and
      // the size is checked too. The error_code forms report a file that is not there yet without
      // throwing.
      return std::filesystem::exists(home_ / "opened", ec) && std::filesystem::file_size(home_ / "opened", ec) > 0;
    };
    for (int i = 0; i < 1000 && !written(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // If the wait ran out, the stream does not open and the result is an empty string, which fails
    // the caller's comparison.
    std::ifstream in(home_ / "opened");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  std::filesystem::path bin_;
  std::string oldPath_;
};

TEST_F(BrowserTest, XdgOpenGetsTheAddressAsOneArgumentWithoutAShell) {
  InstallXdgOpen();
  Languages languages;
  // The language reaches the opener through the player's settings: 1 gives the "de/" base expected
  // below. The query itself is the English string.
  player_->settings.Set(kLanguage, 1);
  const SiteOpener site(player_->settings, languages);  // the real launcher
  ASSERT_TRUE(site.OpenSitePage(kMoreWallpapersQueryString));
  const std::string query(languages.EnglishString(kMoreWallpapersQueryString));
  // The '&'s of the query reach the browser untouched: no shell read them.
  EXPECT_EQ(Opened(), (SiteRoot() + "de/").toStdString() + query + "\n");
}

// InstallXdgOpen is not called, so PATH points to an empty directory and the launch has nothing to
// start.
TEST_F(BrowserTest, WithoutXdgOpenNothingOpensAndTheAnswerIsFalse) {
  Languages languages;
  const SiteOpener site(player_->settings, languages);
  EXPECT_FALSE(site.OpenSitePage(kFaqQueryString));
}

TEST(UiPicturesTest, TheBannerAndTheTrayIconAreCarriedAndDecode) {
  const auto jpeg = BannerJpeg();
  ASSERT_GE(jpeg.size(), 3u);
  // A JPEG stream begins with the bytes FF D8; the size assertion above keeps these reads in
  // range.
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  EXPECT_EQ(BannerImage().size(), QSize(375, 57));

  const QImage icon = TrayIcon().pixmap(64, 64).toImage();
  // An icon may return a smaller pixmap than was asked for, so the size is settled before pixels
  // are read at fixed places.
  ASSERT_EQ(icon.size(), QSize(64, 64));
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);     // rounded corner: transparent
  EXPECT_EQ(qAlpha(icon.pixel(32, 32)), 255);  // the tile itself: opaque
  SaveScreenshot(icon.scaled(128, 128), "tray-icon");
  SaveScreenshot(BannerImage(), "banner");
}

}  // namespace
}  // namespace gd

int main(int argc, char** argv) {
  // The settings dialog makes its previews with `thumbnail [SCENE] -o FILE`
  // in a child process of the program it runs in: here, this one.
  if (argc >= 4 && std::string_view(argv[1]) == "thumbnail" && std::string_view(argv[argc - 2]) == "-o") {
    std::string error;
    if (gd::WriteThumbnail(argc == 5 ? argv[2] : "", argv[argc - 1], &error)) return 0;
    std::fprintf(stderr, "thumbnail: %s\n", error.c_str());
    return 1;
  }
  // The tests never need a display: Qt draws into memory. What the offscreen
  // platform cannot do (raise a window, grab the keyboard) does not matter here.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static const QtMessageHandler defaultHandler = qInstallMessageHandler(nullptr);
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!message.startsWith("This plugin does not support")) defaultHandler(type, context, message);
  });
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
