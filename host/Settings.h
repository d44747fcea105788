#pragma once
// The player's settings: a few 32-bit values kept in one settings file per
// user, read lazily on first use and written back at once when they change,
// and the autostart entry that starts the player with the session.
//
// The file is $XDG_CONFIG_HOME/Quillmere/Glimmerdeck Maker/settings.json
// (~/.config when XDG_CONFIG_HOME is unset): a JSON object whose keys are the
// value names, several of them with their double quotes as part of the name,
//   {"\"PicPos\"": 2, "\"Language\"": 1, "Show dialog": 0, "Scene": "/home/…/rain.kvr",
//    "Monitor scenes": {"HDMI-1": "/home/…/snow.kvr"}}
// Writes go to a temporary file renamed over the old one, so a crash never
// leaves half a file. A file that cannot be read or parsed leaves the
// defaults in force; the first write moves it aside as settings.json.damaged.
//
// Autostart is the XDG autostart entry $XDG_CONFIG_HOME/autostart/Glimmerdeck.desktop
// whose Exec line starts the player's absolute path (see AutostartEntry.h).

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gd {

struct SettingValue {
  const char* name;  // exactly as stored, quotes included
  int32_t fallback;  // in force while the value is absent
};

// The values, with their names and defaults.
inline constexpr SettingValue kPicPos{"\"PicPos\"", 2};
inline constexpr SettingValue kIconSmoothing{"\"Icon smoothing\"", 0};
inline constexpr SettingValue kSleepTime{"\"Sleep time\"", 1};
inline constexpr SettingValue kLanguage{"\"Language\"", -1};
inline constexpr SettingValue kSoundVolume{"\"Sound Volume\"", 100};
inline constexpr SettingValue kMute{"\"Mute\"", 1};
inline constexpr SettingValue kShowDialog{"Show dialog", 1};
inline constexpr SettingValue kIconSize{"Icon size", 1};  // the desktop icons: 0 small, 1 medium, 2 large
// The desktop's own icons beside the folder's items: 1 shows them.
inline constexpr SettingValue kDesktopHome{"Desktop home", 1};
inline constexpr SettingValue kDesktopTrash{"Desktop trash", 1};
inline constexpr SettingValue kDesktopVolumes{"Desktop volumes", 0};  // mounted removable volumes
// The pause rules: 1 pauses the player while the condition holds.
inline constexpr SettingValue kPauseFullscreen{"Pause fullscreen", 1};  // a fullscreen window covers the monitor
inline constexpr SettingValue kPauseMaximized{"Pause maximized", 0};    // maximized windows cover it
inline constexpr SettingValue kPauseLocked{"Pause locked", 1};          // locked screen or active screensaver
inline constexpr SettingValue kPauseOnBattery{"Pause on battery", 0};
// The share of the screen's pixels the scene is drawn with: 100, 75 or 50
// percent, or 0 (and any other value) automatic.
inline constexpr SettingValue kRenderingScale{"Rendering scale", 0};
inline constexpr SettingValue kSpanMonitors{"Span monitors", 0};  // 0: the scene on each monitor, 1: one across all
// The scene rotation: another library scene after this many minutes of
// playing (0: never), taken in the library's order (0) or at random (1).
inline constexpr SettingValue kRotationMinutes{"Rotation minutes", 0};
inline constexpr SettingValue kRotationOrder{"Rotation order", 0};
// 0: every monitor changes to the same next scene; 1: each monitor's scene
// rotates on its own (its entry in "Monitor scenes").
inline constexpr SettingValue kRotationPerMonitor{"Rotation per monitor", 0};

// A text value, stored as a JSON string; empty while it is absent.
struct SettingText {
  const char* name;
};
// The scene document the desktop player plays (a path); empty: the scene it carries.
inline constexpr SettingText kScene{"Scene"};

// A table of texts by name, stored as a JSON object of strings; empty while
// it is absent. Entries that are not strings are passed over when read.
struct SettingTable {
  const char* name;
};
using TextTable = std::map<std::string, std::string>;
// The scenes of single monitors, by the monitor's name (see MonitorScenes.h);
// a monitor without an entry shows "Scene".
inline constexpr SettingTable kMonitorScenes{"Monitor scenes"};

class Settings {
 public:
  // Settings kept under `configHome` (the XDG config directory).
  explicit Settings(std::filesystem::path configHome);

  // The cached value, read from the file on first use.
  int32_t Get(const SettingValue& value);
  // Caches and writes the value at once; false when the file could not be written.
  bool Set(const SettingValue& value, int32_t v);
  // The same for text values.
  std::string Get(const SettingText& value);
  bool Set(const SettingText& value, const std::string& v);
  // Drops the cached text, so the next Get reads the file again: another
  // process (`glimmerdeck set`) has changed it.
  void Forget(const SettingText& value);
  // The same for tables, read again from the file at every Get: another
  // process changes them as it changes "Scene".
  TextTable Get(const SettingTable& table);
  bool Set(const SettingTable& table, const TextTable& v);

  // The frame timer's period in milliseconds for a pacing index s: 5 × (s × (s + 3) + 2).
  static int TimerPeriod(int32_t sleepTime);
  // The interface language from the session's locale: 1 German, 2 French, 0 otherwise.
  static int32_t LanguageFromLocale();
  // The first start chooses the language from the locale and keeps it.
  int32_t ChooseLanguage();

  // Whether the autostart entry starts exactly this executable.
  bool IsAutostartSelf(const std::filesystem::path& executable) const;
  // Writes or removes the autostart entry; false when that fails.
  bool SetAutostart(bool on, const std::filesystem::path& executable) const;

  const std::filesystem::path& File() const { return file_; }
  std::filesystem::path AutostartFile() const;

 private:
  std::optional<int32_t> ReadValue(const char* name);
  std::optional<std::string> ReadText(const char* name);
  bool WriteValue(const char* name, int32_t v);

  std::filesystem::path configHome_;
  std::filesystem::path file_;
  struct Cached {
    const char* name;
    int32_t value;
  };
  std::vector<Cached> cache_;
  struct CachedText {
    const char* name;
    std::string value;
  };
  std::vector<CachedText> texts_;
};

}  // namespace gd
