#include "desktop/icons/Launcher.h"

#include <QProcess>
#include <QStringList>

#include "desktop/icons/DesktopEntry.h"

namespace gd {

bool StartLaunch(const Launch& launch) {
  QStringList arguments;
  for (const std::string& argument : launch.arguments) arguments << QString::fromStdString(argument);
  return QProcess::startDetached(QString::fromStdString(launch.program), arguments,
                                 QString::fromStdString(launch.workingDirectory));
}

std::optional<Launch> LaunchFor(const DesktopItem& item, const Opener& opener, std::string* error) {
  if (!item.launcher) return Launch{opener.openCommand, {item.path.string()}, {}};
  auto fail = [error](std::string why) -> std::optional<Launch> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (!IsTrustedLauncher(item.path)) {
    return fail("\"" + item.label + "\" is not trusted: its file is not marked executable");
  }
  const auto entry = ReadDesktopEntry(item.path);
  if (!entry) return fail("\"" + item.label + "\" cannot be read");
  if (entry->type == "Link") {
    if (entry->url.empty()) return fail("\"" + item.label + "\" names no address");
    return Launch{opener.openCommand, {entry->url}, {}};
  }
  if (entry->type != "Application") return fail("\"" + item.label + "\" is not an application");
  auto arguments = ExpandExec(*entry, item.path);
  if (!arguments) return fail("\"" + item.label + "\" has no command that can be run");
  Launch launch;
  if (entry->terminal) {
    launch.program = opener.terminal;
    launch.arguments.push_back("-e");
    launch.arguments.insert(launch.arguments.end(), arguments->begin(), arguments->end());
  } else {
    launch.program = arguments->front();
    launch.arguments.assign(arguments->begin() + 1, arguments->end());
  }
  launch.workingDirectory = entry->path;
  return launch;
}

Launch ShowInFileManager(const std::filesystem::path& folder, const Opener& opener) {
  return Launch{opener.openCommand, {folder.string()}, {}};
}

}  // namespace gd
