#pragma once
// Opening desktop items: a file or folder goes to the user's default
// application through the opener command (xdg-open), a trusted launcher runs
// its own Exec line. Programs start detached with an argument list, never
// through a shell.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/icons/DesktopFolder.h"

namespace gd {

struct Launch {
  std::string program;
  std::vector<std::string> arguments;
  std::string workingDirectory;  // empty: the player's own
};

// Starts a program detached from the player; false when it could not start.
bool StartLaunch(const Launch& launch);

struct Opener {
  // Opens one path or URL with the user's default application.
  std::string openCommand = "xdg-open";
  // Runs launchers whose Terminal is true: `terminal -e program args...`.
  std::string terminal = "x-terminal-emulator";
  std::function<bool(const Launch&)> start = StartLaunch;
};

// What opening `item` starts; nullopt with the reason in `error` for a
// launcher that is not trusted (no executable bit) or cannot be understood.
std::optional<Launch> LaunchFor(const DesktopItem& item, const Opener& opener, std::string* error);

// The folder `path` in the file manager.
Launch ShowInFileManager(const std::filesystem::path& folder, const Opener& opener);

}  // namespace gd
