#pragma once
// `glimmerdeck --pause`, `--resume`, `--quit` and `--settings`, and the news
// of a new "Scene" setting from `glimmerdeck set`: the message sent to the
// desktop player running on the display (never to previews).

#include <ostream>

namespace gd {

enum class RemoteCommand { Pause, Resume, Quit, ShowSettings, ReloadScene };

// Whether the command reached a player.
enum class Delivery { Sent, NoDisplay, NoPlayer };

// Sends the command to every running player window.
Delivery DeliverToRunningPlayer(RemoteCommand command);

// The same for the command line: returns 0 when one got it, 1 (with the
// reason on `err`) when there is no display or no player.
int SendToRunningPlayer(RemoteCommand command, std::ostream& out, std::ostream& err);

}  // namespace gd
