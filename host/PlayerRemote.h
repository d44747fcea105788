#pragma once
// `glimmerdeck --pause`, `--resume` and `--quit`: the message sent to the
// player running on the display.

#include <ostream>

namespace gd {

enum class RemoteCommand { Pause, Resume, Quit };

// Sends the command to every running player window. Returns 0 when one got
// it, 1 (with the reason on `err`) when there is no display or no player.
int SendToRunningPlayer(RemoteCommand command, std::ostream& out, std::ostream& err);

}  // namespace gd
