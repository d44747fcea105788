#include "host/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace gd {
namespace {

constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};
// The write end of the pipe, for the handler; one set of handlers per process.
volatile sig_atomic_t writeFd = -1;

void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  if (writeFd >= 0 && write(writeFd, &byte, 1) < 0) {
    // A full pipe already says a signal came.
  }
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals() {
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return;
  }
  writeFd = pipe_[1];
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

TerminationSignals::~TerminationSignals() {
  if (pipe_[0] < 0) return;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  writeFd = -1;
  close(pipe_[0]);
  close(pipe_[1]);
}

void TerminationSignals::Drain() {
  char buffer[16];
  while (read(pipe_[0], buffer, sizeof buffer) > 0) {
  }
}

}  // namespace gd
