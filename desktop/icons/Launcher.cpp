/*
 * Turns a desktop item into a Launch and starts it. LaunchFor decides what would run without
 * starting anything, and StartLaunch carries it out, through GIO when an application path is set
 * and otherwise as a detached process. Failures in starting travel as text, where an empty string
 * means success.
 */
#include "desktop/icons/Launcher.h"

#include <gio/gdesktopappinfo.h>

#include <QProcess>
#include <QStringList>

#include "desktop/icons/DesktopEntry.h"
#include "desktop/icons/GioPtr.h"

namespace gd {
namespace {

std::string StartApplication(const std::filesystem::path& launcher) {
  const std::string name = "\"" + launcher.filename().string() + "\"";
  // GIO refuses an entry without Exec, or whose TryExec program is missing.
  const GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(launcher.c_str()));
  // A null info must be caught here, since the launch below needs a valid object.
  if (!info) return name + " has no command that can be run";
  GErrorSlot error;
  if (!g_app_info_launch(G_APP_INFO(info.get()), nullptr, nullptr, error.Out())) {
    return "cannot start " + name + ": " + error.Message();
  }
  return {};
}

}  // namespace

std::string StartLaunch(const Launch& launch) {
  if (!launch.application.empty()) return StartApplication(launch.application);
  QStringList arguments;
  for (const std::string& argument : launch.arguments) arguments << QString::fromStdString(argument);
  // Success means only that the program started; what it does with its arguments afterwards is not
  // reported.
  if (QProcess::startDetached(QString::fromStdString(launch.program), arguments)) return {};
  return "cannot start " + launch.program;
}

std::optional<Launch> LaunchFor(const DesktopItem& item, const Opener& opener, std::string* error) {
  // Anything that is not a launcher, folders included, goes to the opener by path, with no trust
  // check.
  if (!item.launcher) return Launch{opener.openCommand, {item.path.string()}, {}};
  auto fail = [error](std::string why) -> std::optional<Launch> {
    // Callers may pass a null error when they need no reason.
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // This comes before the entry is read, so Link entries need the executable bit too.
  if (!IsTrustedLauncher(item.path)) {
    return fail("\"" + item.label + "\" is not trusted: its file is not marked executable");
  }
  const auto entry = ReadDesktopEntry(item.path);
  if (!entry) return fail("\"" + item.label + "\" cannot be read");
  // GIO runs application entries only; a Link entry's address goes to the
  // opener like any other file.
  if (entry->type == "Link") {
    if (entry->url.empty()) return fail("\"" + item.label + "\" names no address");
    return Launch{opener.openCommand, {entry->url}, {}};
  }
  if (entry->type != "Application") return fail("\"" + item.label + "\" is not an application");
  // The empty program and filled application path make StartLaunch choose GIO.
  return Launch{{}, {}, item.path};
}

Launch ShowInFileManager(const std::filesystem::path& folder, const Opener& opener) {
  return Launch{opener.openCommand, {folder.string()}, {}};
}

}  // namespace gd
