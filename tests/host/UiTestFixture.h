#pragma once
// What the tray and dialog tests share: a player that records what it is
// asked to do and keeps real settings in a temporary config directory, the
// user interface over it with a browser launcher that records its calls, and
// a way to write pictures of what the tests show.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "host/PlayerControls.h"
#include "host/SceneChoice.h"
#include "host/Settings.h"
#include "host/TrayUi.h"

namespace gd {

class RecordingPlayer final : public PlayerControls {
 public:
  explicit RecordingPlayer(const std::filesystem::path& configHome) : settings(configHome) {}

  Settings& PlayerSettings() override { return settings; }
  bool IconsVisible() const override { return iconsVisible; }
  void ToggleIcons() override {
    iconsVisible = !iconsVisible;
    calls.push_back("ToggleIcons");
  }
  void SetIconFilter(int32_t filter) override { calls.push_back("SetIconFilter " + std::to_string(filter)); }
  void ApplyIconSize(int32_t size) override { calls.push_back("ApplyIconSize " + std::to_string(size)); }
  void ApplyRenderingScale(int32_t setting) override {
    calls.push_back("ApplyRenderingScale " + std::to_string(setting));
  }
  void ApplyMonitorLayout() override { calls.push_back("ApplyMonitorLayout"); }
  void ApplyPicturePosition(PicturePosition mode) override {
    calls.push_back("ApplyPicturePosition " + std::to_string(int(mode)));
  }
  void ApplyPauseRules() override { calls.push_back("ApplyPauseRules"); }
  void ApplySceneRotation() override { calls.push_back("ApplySceneRotation"); }
  std::string SceneName() const override { return sceneName; }
  // Plays what the setting names, as the player would (without a device).
  void SceneChosen() override {
    calls.push_back("SceneChosen");
    sceneName = LoadChosenScene(settings.Get(kScene)).name;
  }
  bool OffersUseAsWallpaper() const override { return previewedFile; }
  std::string UseAsWallpaper() override {
    calls.push_back("UseAsWallpaper");
    return useAsWallpaperError;
  }
  void ApplyOwnIcons() override { calls.push_back("ApplyOwnIcons"); }
  std::vector<MonitorId> MonitorIds() const override { return monitors; }
  void Close() override { calls.push_back("Close"); }

  Settings settings;
  std::vector<MonitorId> monitors;  // none unless a test gives some
  bool iconsVisible = true;
  std::string sceneName = "Evening lake";
  bool previewedFile = false;
  std::string useAsWallpaperError;
  std::vector<std::string> calls;
};

// Writes `image` as screenshots/<name>.png in the build directory.
inline void SaveScreenshot(const QImage& image, const std::string& name) {
  const std::filesystem::path dir = GD_SCREENSHOT_DIR;
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(image.save(QString::fromStdString((dir / (name + ".png")).string()))) << name;
}

struct Launch {
  QString program;
  QStringList arguments;
};

class UiTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs of other checkouts, at the same time,
    // out of this folder.
    home_ = std::filesystem::path(testing::TempDir()) /
            ("ui-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
             std::to_string(getpid()));
    std::filesystem::remove_all(home_);
    player_ = std::make_unique<RecordingPlayer>(home_);
    // The scene library and the previews' cache are the test's own.
    for (auto& [name, old] : environment_) {
      if (const char* value = std::getenv(name)) old = value;
      setenv(name, (home_ / (std::string(name) == "XDG_DATA_HOME" ? "data" : "cache")).c_str(), 1);
    }
  }
  void TearDown() override {
    ui_.reset();
    player_.reset();
    for (const auto& [name, old] : environment_) {
      if (old) {
        setenv(name, old->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
    std::filesystem::remove_all(home_);
  }

  // Writes values to the settings file before the player starts.
  void StoreSettings(std::initializer_list<std::pair<SettingValue, int32_t>> values) {
    Settings store(home_);
    for (const auto& [value, v] : values) ASSERT_TRUE(store.Set(value, v));
    player_ = std::make_unique<RecordingPlayer>(home_);
  }

  // The user interface over the player; the first call creates it.
  TrayUi& Ui(std::span<const LanguageTable> tables = BuiltInLanguageTables()) {
    if (!ui_)
      ui_ = std::make_unique<TrayUi>(
          *player_, Executable(),
          [this](const QString& program, const QStringList& arguments) {
            launches_.push_back({program, arguments});
            return true;
          },
          tables);
    return *ui_;
  }

  // A value as the settings file holds it now, read by a fresh store.
  int32_t Stored(const SettingValue& value) { return Settings(home_).Get(value); }
  // Whether the settings file holds the value at all (written, not defaulted).
  bool FileHas(const SettingValue& value) {
    std::ifstream in(Settings(home_).File());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string key = "\"";
    for (const char* c = value.name; *c; ++c) key += *c == '"' ? std::string("\\\"") : std::string(1, *c);
    return text.find(key + "\":") != std::string::npos;
  }

  std::filesystem::path Executable() const { return home_ / "bin" / "glimmerdeck"; }

  static void ProcessEvents() { QCoreApplication::processEvents(); }
  // Handles events until `condition` holds; false after a minute without.
  static bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  std::filesystem::path home_;
  std::unique_ptr<RecordingPlayer> player_;
  std::unique_ptr<TrayUi> ui_;
  std::vector<Launch> launches_;
  std::vector<std::pair<const char*, std::optional<std::string>>> environment_{{"XDG_DATA_HOME", std::nullopt},
                                                                               {"XDG_CACHE_HOME", std::nullopt}};
};

}  // namespace gd
