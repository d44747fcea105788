#pragma once
// Opening desktop items: a file or folder goes to the user's default
// application through the opener command (xdg-open), a trusted application
// launcher is run by GIO, which reads its Exec, TryExec, Path and Terminal
// keys. Programs start detached with an argument list, never through a shell.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/icons/DesktopFolder.h"

namespace gd {

// One thing to start: either the opener command with its arguments, or an
// application launcher that GIO runs (then `program` is empty).
struct Launch {
  std::string program;
  std::vector<std::string> arguments;
  std::filesystem::path application;
};

// Starts `launch` detached from the player; empty when it started, else the
// reason it could not.
std::string StartLaunch(const Launch& launch);

struct Opener {
  // Opens one path or URL with the user's default application.
  std::string openCommand = "xdg-open";
  std::function<std::string(const Launch&)> start = StartLaunch;
};

// What opening `item` starts; nullopt with the reason in `error` for a
// launcher that is not trusted (no executable bit) or cannot be understood.
std::optional<Launch> LaunchFor(const DesktopItem& item, const Opener& opener, std::string* error);

// The folder `path` in the file manager.
Launch ShowInFileManager(const std::filesystem::path& folder, const Opener& opener);

}  // namespace gd
