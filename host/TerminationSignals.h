#pragma once
// SIGTERM, SIGINT and SIGHUP turned into a readable descriptor, so the event
// loop can end the player cleanly (sound stopped, temporary files removed)
// when the session ends or the user presses Ctrl+C. The previous handlers
// come back when the object goes.

#include <csignal>

namespace gd {

class TerminationSignals {
 public:
  TerminationSignals();
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // Becomes readable once a signal has arrived; -1 when it could not be set up.
  int Fd() const { return pipe_[0]; }
  // Empties the descriptor after it became readable.
  void Drain();

 private:
  int pipe_[2] = {-1, -1};
  struct sigaction previous_[3];
};

}  // namespace gd
