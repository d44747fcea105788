#include "tests/support/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace gd {
namespace {

// Starting on a loaded machine, or under the sanitizers, can take a while.
constexpr auto kStartTimeout = std::chrono::seconds(60);

// Reads what Xvfb writes to the display pipe: the display number and a
// newline once it listens. Empty when the server ends or stays silent.
std::string ReadDisplayNumber(int fd) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd watched{fd, POLLIN, 0};
    const int ready = poll(&watched, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return {};
    char buffer[32];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};  // the server ended before it listened
    text.append(buffer, static_cast<size_t>(n));
  }
  text.erase(text.find('\n'));
  if (text.empty()) return {};
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return {};
  }
  return text;
}

}  // namespace

XvfbServer::XvfbServer(int width, int height, const std::vector<std::string>& arguments) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // The command is put together before the fork: the child only fills in
  // the descriptor's number, as allocating there could deadlock.
  char fd[16] = "";
  std::vector<std::string> words{"Xvfb", "-displayfd", "", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv[2] = fd;
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // The write end is the one descriptor the server inherits on purpose.
    const int announce = dup(pipeFds[1]);
    if (announce < 0) _exit(127);
    snprintf(fd, sizeof fd, "%d", announce);
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  if (pid_ < 0) {
    close(pipeFds[0]);
    return;
  }
  const std::string number = ReadDisplayNumber(pipeFds[0]);
  close(pipeFds[0]);
  if (number.empty()) {
    Stop();
    return;
  }
  display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
  Stop();
}

void XvfbServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace gd
