/*
 * Grants execute permission to a launcher according to who can already read it, and returns file
 * system errors as text.
 */
#include "desktop/icons/LauncherTrust.h"

namespace gd {

std::string TrustLauncher(const std::filesystem::path& launcher) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(launcher, ec);
  if (ec || !fs::is_regular_file(status))
    return "\"" + launcher.filename().string() + "\" is not a launcher file";
  const fs::perms now = status.permissions();
  fs::perms add = fs::perms::owner_exec;
  // Mode 0640 thus becomes 0750, and 0600 becomes 0700.
  if ((now & fs::perms::group_read) != fs::perms::none) add |= fs::perms::group_exec;
  if ((now & fs::perms::others_read) != fs::perms::none) add |= fs::perms::others_exec;
  // Without the add option, these execute bits would replace the whole mode.
  fs::permissions(launcher, add, fs::perm_options::add, ec);
  if (ec) return "cannot trust \"" + launcher.filename().string() + "\": " + ec.message();
  return {};
}

}  // namespace gd
