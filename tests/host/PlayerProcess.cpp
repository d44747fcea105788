/*
 * Forks a child that gets its own environment and log file and then becomes the player, while the
 * parent keeps the pid to wait for, signal or inspect. The exit status is collected by polling in
 * Wait and remembered in code_; once that is set, the pid may belong to another process, so
 * signals, stack dumps and the destructor's kill all check it first. Output travels only through
 * the log file, which can be read while the child runs and after it has ended.
 */
#include "tests/host/PlayerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace gd::test {

PlayerProcess::PlayerProcess(const PlayerEnvironment& environment, const std::vector<std::string>& arguments,
                             const std::filesystem::path& log)
    : log_(log) {
  std::vector<std::string> strings{GD_PLAYER_EXECUTABLE};
  strings.insert(strings.end(), arguments.begin(), arguments.end());
  pid_ = fork();
  // The parent leaves here with the child's pid, or with -1 if fork failed; the child never
  // returns from this constructor.
  if (pid_ != 0) return;
  // The child: its own environment, output to the log.
  if (environment.display.empty()) {
    // Unset rather than skipped, since the child inherits the variables of whoever runs the tests.
    unsetenv("DISPLAY");
  } else {
    setenv("DISPLAY", environment.display.c_str(), 1);
  }
  if (environment.wayland.empty()) {
    unsetenv("WAYLAND_DISPLAY");
  } else {
    setenv("WAYLAND_DISPLAY", environment.wayland.c_str(), 1);
  }
  setenv("XDG_CONFIG_HOME", environment.configHome.c_str(), 1);
  if (environment.dataHome.empty()) {
    unsetenv("XDG_DATA_HOME");
  } else {
    setenv("XDG_DATA_HOME", environment.dataHome.c_str(), 1);
  }
  setenv("TMPDIR", environment.temporary.c_str(), 1);
  // The settings dialog's scene previews are kept there.
  setenv("XDG_CACHE_HOME", (environment.temporary / "cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", environment.temporary.c_str(), 1);
  unsetenv("QT_QPA_PLATFORM");  // Qt goes to the same X server
  if (environment.minuteMs.empty()) {
    unsetenv("GLIMMERDECK_TEST_MINUTE_MS");
  } else {
    setenv("GLIMMERDECK_TEST_MINUTE_MS", environment.minuteMs.c_str(), 1);
  }
  if (!environment.home.empty()) setenv("HOME", environment.home.c_str(), 1);
  if (!environment.programs.empty()) {
    const char* path = std::getenv("PATH");
    setenv("PATH", (environment.programs.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
  }
  // Under the leak checker, leaks inside third-party libraries are known.
  std::string leakOptions = std::string("suppressions=") + GD_LSAN_SUPPRESSIONS;
  // Options already set are kept in front: "a=1" becomes "a=1:suppressions=...".
  if (const char* options = std::getenv("LSAN_OPTIONS")) leakOptions = std::string(options) + ":" + leakOptions;
  setenv("LSAN_OPTIONS", leakOptions.c_str(), 1);
  // Appending keeps what earlier runs wrote to the same log, so Output() returns that text too.
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd >= 0) {
    dup2(fd, 1);
    dup2(fd, 2);
    close(fd);
  }
  std::vector<char*> argv;
  // The pointers refer into `strings`, which must not change before execv.
  for (auto& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from the
  // parent.
  _exit(127);
}

PlayerProcess::~PlayerProcess() {
  if (pid_ > 0 && !code_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> PlayerProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!code_ && pid_ > 0) {
    int status = 0;
    // WNOHANG returns 0 while the child runs, so the loop can keep to its deadline. A successful
    // call reaps the child, which can happen only once.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // Exit code 3 gives 3; death by SIGKILL gives -9.
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return code_;
}

void PlayerProcess::Signal(int signal) {
  if (pid_ > 0 && !code_) kill(pid_, signal);
}

// A zero timeout still polls once, so this also reaps a child that has just ended.
bool PlayerProcess::Running() { return !Wait(std::chrono::milliseconds(0)); }

std::string PlayerProcess::Output() const {
  std::ifstream in(log_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string PlayerProcess::Stacks() const {
  if (pid_ <= 0 || code_) return "(the player has ended)";
  const std::string command =
      "gdb -p " + std::to_string(pid_) + " -batch -nx -ex 'thread apply all bt' 2>&1 | grep -E '^(Thread|#)'";
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (size_t read = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, read);
    pclose(pipe);
  }
  return text.empty() ? "(no stacks: is gdb installed?)" : text;
}

int RunPlayerCommand(const PlayerEnvironment& environment, const std::vector<std::string>& arguments,
                     const std::filesystem::path& log) {
  PlayerProcess process(environment, arguments, log);
  // -1000 lies outside exit codes and negated signals, so a timeout stands apart; the destructor
  // then kills the process.
  return process.Wait(std::chrono::seconds(30)).value_or(-1000);
}

}  // namespace gd::test
