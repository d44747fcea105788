#pragma once
// The real glimmerdeck executable run as a child process on a private X
// server, with its own settings and temporary directories, its output kept
// in a file.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gd::test {

struct PlayerEnvironment {
  std::string display;                    // DISPLAY; empty leaves it unset
  std::string wayland;                    // WAYLAND_DISPLAY; empty leaves it unset
  std::filesystem::path configHome;       // XDG_CONFIG_HOME
  std::filesystem::path dataHome;         // XDG_DATA_HOME (the chosen scenes); empty leaves it unset
  std::filesystem::path temporary;        // TMPDIR and XDG_RUNTIME_DIR
  std::filesystem::path home;             // HOME (the desktop folder is HOME/Desktop); empty keeps it
  std::filesystem::path programs;         // put first on PATH (stand-in openers); empty keeps PATH
  std::string minuteMs;                   // GLIMMERDECK_TEST_MINUTE_MS (the rotation's minute); empty leaves it unset
};

class PlayerProcess {
 public:
  PlayerProcess(const PlayerEnvironment& environment, const std::vector<std::string>& arguments,
                const std::filesystem::path& log);
  // Kills the process if it still runs.
  ~PlayerProcess();
  PlayerProcess(const PlayerProcess&) = delete;
  PlayerProcess& operator=(const PlayerProcess&) = delete;

  // The exit code once it has ended within `timeout`; none if it still runs
  // (or died from a signal: then -signal).
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  bool Running();
  // Sends `signal` to the process, as a session's logout or `kill` does.
  void Signal(int signal);
  std::string Output() const;
  // Where each of the running process's threads is, as a debugger prints
  // it: what a test shows when the player stops answering.
  std::string Stacks() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> code_;
  std::filesystem::path log_;
};

// Runs glimmerdeck to the end (within 30 s) and returns its exit code.
int RunPlayerCommand(const PlayerEnvironment& environment, const std::vector<std::string>& arguments,
                     const std::filesystem::path& log);

}  // namespace gd::test
