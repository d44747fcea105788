#pragma once
// `glimmerdeck --pause`, `--resume`, `--quit` and `--settings`, and the news
// of a new "Scene" setting from `glimmerdeck set`: the command sent to the
// desktop player running in this session (never to previews), on X11 and on
// Wayland alike (see CommandSocket.h).

#include <ostream>

namespace gd {

enum class RemoteCommand { Pause, Resume, Quit, ShowSettings, ReloadScene };

// Whether the command reached a player.
enum class Delivery { Sent, NoPlayer };

// Sends the command to the running desktop player.
Delivery DeliverToRunningPlayer(RemoteCommand command);

// The same for the command line: returns 0 when it got it, 1 (with the
// reason on `err`) when no player runs or it did not answer.
int SendToRunningPlayer(RemoteCommand command, std::ostream& out, std::ostream& err);

}  // namespace gd
