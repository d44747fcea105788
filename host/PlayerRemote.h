#pragma once
// `glimmerdeck --pause`, `--resume`, `--quit` and `--settings`: the message
// sent to the desktop player running on the display (never to previews).

#include <ostream>

namespace gd {

enum class RemoteCommand { Pause, Resume, Quit, ShowSettings };

// Sends the command to every running player window. Returns 0 when one got
// it, 1 (with the reason on `err`) when there is no display or no player.
int SendToRunningPlayer(RemoteCommand command, std::ostream& out, std::ostream& err);

}  // namespace gd
