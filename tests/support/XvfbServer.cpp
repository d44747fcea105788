#include "tests/support/XvfbServer.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace gd {

XvfbServer::XvfbServer(int width, int height) {
  // A display number whose lock file is free; X servers leave /tmp/.X<N>-lock.
  int number = 90 + static_cast<int>(getpid() % 100);
  while (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) ++number;
  display_ = ":" + std::to_string(number);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  pid_ = fork();
  if (pid_ == 0) {
    execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid_ < 0) return;
  // Wait until it accepts connections.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (::Display* probe = XOpenDisplay(display_.c_str())) {
      XCloseDisplay(probe);
      return;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) break;  // it exited
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace gd
