/*
 * Reads the fields the icon view needs from a desktop entry through GLib's key file parser, and
 * checks whether a file can be run. An unreadable file or one without the main group gives no
 * entry, while a missing key just leaves its field empty or false.
 */
#include "desktop/icons/DesktopEntry.h"

#include <unistd.h>

#include "desktop/icons/GioPtr.h"

namespace gd {
namespace {

constexpr const char* kGroup = G_KEY_FILE_DESKTOP_GROUP;

// The value of `key`, escapes resolved; empty when the key is absent.
std::string StringOf(GKeyFile* file, const char* key) {
  const GCharPtr value(g_key_file_get_string(file, kGroup, key, nullptr));
  return value ? value.get() : std::string();
}

}  // namespace

std::optional<DesktopEntry> ReadDesktopEntry(const std::filesystem::path& file, const std::string& locale) {
  const GKeyFilePtr keys(g_key_file_new());
  // By default GLib drops translations outside the session's languages; keeping them lets the
  // lookup below serve whatever `locale` is passed.
  if (!g_key_file_load_from_file(keys.get(), file.c_str(), G_KEY_FILE_KEEP_TRANSLATIONS, nullptr)) {
    return std::nullopt;
  }
  if (!g_key_file_has_group(keys.get(), kGroup)) return std::nullopt;
  DesktopEntry entry;
  entry.type = StringOf(keys.get(), G_KEY_FILE_DESKTOP_KEY_TYPE);
  if (locale.empty()) {
    entry.name = StringOf(keys.get(), G_KEY_FILE_DESKTOP_KEY_NAME);
  } else {
    // GLib falls back to the untranslated name when no translation fits the locale.
    const GCharPtr name(g_key_file_get_locale_string(
        keys.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_NAME, locale.c_str(), nullptr));
    if (name) entry.name = name.get();
  }
  entry.icon = StringOf(keys.get(), G_KEY_FILE_DESKTOP_KEY_ICON);
  entry.url = StringOf(keys.get(), G_KEY_FILE_DESKTOP_KEY_URL);
  entry.hidden = g_key_file_get_boolean(keys.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_HIDDEN, nullptr);
  return entry;
}

bool IsTrustedLauncher(const std::filesystem::path& file) {
  std::error_code ec;
  // Directories usually carry the execute bit as well, so the file type is tested first. The error
  // code form makes a missing file give false instead of throwing.
  return std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}

}  // namespace gd
