#include "host/Settings.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/AutostartEntry.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/UserDirectories.h"

namespace gd {
namespace {

std::optional<nlohmann::json> ReadObject(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  try {
    nlohmann::json object = nlohmann::json::parse(in);
    if (object.is_object()) return object;
  } catch (const nlohmann::json::exception&) {
  }
  return std::nullopt;
}

// Writes one entry of the settings file, keeping the others as the file has them now.
bool WriteEntry(const std::filesystem::path& file, const char* name, nlohmann::json v) {
  auto object = ReadObject(file);
  const bool damaged = !object;
  if (damaged) object = nlohmann::json::object();
  (*object)[name] = std::move(v);
  std::string text;
  try {
    text = object->dump(2) + "\n";
  } catch (const nlohmann::json::exception&) {
    return false;  // text that is not UTF-8 (a path): the file never holds what it cannot read back
  }
  std::error_code ec;
  // Keep a file that cannot be read for whoever wants to look at it.
  if (damaged && std::filesystem::exists(file, ec)) std::filesystem::rename(file, file.string() + ".damaged", ec);
  return WriteUserFile(file, text);
}

}  // namespace

Settings::Settings(std::filesystem::path configHome)
    : configHome_(std::move(configHome)),
      file_(PlayerConfigDirectory(configHome_) / "settings.json") {}

int32_t Settings::Get(const SettingValue& value) {
  for (const Cached& cached : cache_) {
    if (std::string_view(cached.name) == value.name) return cached.value;
  }
  const int32_t v = ReadValue(value.name).value_or(value.fallback);
  cache_.push_back(Cached{value.name, v});
  return v;
}

bool Settings::Set(const SettingValue& value, int32_t v) {
  Get(value);
  for (Cached& cached : cache_) {
    if (std::string_view(cached.name) == value.name) cached.value = v;
  }
  return WriteValue(value.name, v);
}

std::string Settings::Get(const SettingText& value) {
  for (const CachedText& cached : texts_) {
    if (std::string_view(cached.name) == value.name) return cached.value;
  }
  std::string v = ReadText(value.name).value_or(std::string());
  texts_.push_back(CachedText{value.name, v});
  return v;
}

bool Settings::Set(const SettingText& value, const std::string& v) {
  Forget(value);
  texts_.push_back(CachedText{value.name, v});
  return WriteEntry(file_, value.name, v);
}

void Settings::Forget(const SettingText& value) {
  std::erase_if(texts_, [&](const CachedText& cached) { return std::string_view(cached.name) == value.name; });
}

TextTable Settings::Get(const SettingTable& table) {
  TextTable v;
  const auto object = ReadObject(file_);
  if (!object || !object->contains(table.name)) return v;
  const auto& entries = (*object)[table.name];
  if (!entries.is_object()) return v;
  for (const auto& [key, text] : entries.items()) {
    if (text.is_string()) v.emplace(key, text.get<std::string>());
  }
  return v;
}

bool Settings::Set(const SettingTable& table, const TextTable& v) {
  return WriteEntry(file_, table.name, nlohmann::json(v));
}

std::optional<std::string> Settings::ReadText(const char* name) {
  const auto object = ReadObject(file_);
  if (!object || !object->contains(name)) return std::nullopt;
  const auto& v = (*object)[name];
  if (!v.is_string()) return std::nullopt;
  return v.get<std::string>();
}

std::optional<int32_t> Settings::ReadValue(const char* name) {
  const auto object = ReadObject(file_);
  if (!object || !object->contains(name)) return std::nullopt;
  const auto& v = (*object)[name];
  if (!v.is_number_integer()) return std::nullopt;
  // Numbers of 2^63 and more are held unsigned: read them as such, so they
  // are refused rather than wrapped round to small values.
  if (v.is_number_unsigned()) {
    const auto number = v.get<uint64_t>();
    if (number > UINT32_MAX) return std::nullopt;
    return static_cast<int32_t>(static_cast<uint32_t>(number));  // a 32-bit value, as stored
  }
  const auto number = v.get<int64_t>();
  if (number < INT32_MIN || number > UINT32_MAX) return std::nullopt;
  return static_cast<int32_t>(static_cast<uint32_t>(number));
}

bool Settings::WriteValue(const char* name, int32_t v) { return WriteEntry(file_, name, v); }

int Settings::TimerPeriod(int32_t sleepTime) {
  // Beyond ±1000 the period is far past its one-minute cap anyway; clamping
  // first keeps the arithmetic in range for any stored value.
  const int64_t s = std::clamp<int64_t>(sleepTime, -1000, 1000);
  const int64_t period = 5 * (s * (s + 3) + 2);
  // Never faster than the fastest pace the setting offers, whatever is stored.
  return static_cast<int>(std::clamp<int64_t>(period, 10, 60'000));
}

int32_t Settings::LanguageFromLocale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* locale = std::getenv(variable);
    if (!locale || !*locale) continue;
    const std::string_view l(locale);
    if (l.rfind("de", 0) == 0) return 1;
    if (l.rfind("fr", 0) == 0) return 2;
    return 0;
  }
  return 0;
}

int32_t Settings::ChooseLanguage() {
  int32_t language = Get(kLanguage);
  if (language == -1) {
    language = LanguageFromLocale();
    Set(kLanguage, language);
  }
  return language;
}

std::filesystem::path Settings::AutostartFile() const { return configHome_ / "autostart" / "Glimmerdeck.desktop"; }

bool Settings::IsAutostartSelf(const std::filesystem::path& executable) const {
  std::ifstream in(AutostartFile());
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  return AutostartEntryStarts(text.str(), executable);
}

bool Settings::SetAutostart(bool on, const std::filesystem::path& executable) const {
  std::error_code ec;
  if (!on) {
    std::filesystem::remove(AutostartFile(), ec);
    return !ec;
  }
  return WriteUserFile(AutostartFile(), AutostartEntryText(executable));
}

}  // namespace gd
