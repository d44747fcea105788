/*
 * Passes one command to the command socket and turns the send result into either a two-way answer
 * or a printed message with an exit code.
 */
#include "host/PlayerRemote.h"

#include <string>

#include "host/CommandSocket.h"

namespace gd {

Delivery DeliverToRunningPlayer(RemoteCommand command) {
  // A failed send also comes back as NoPlayer, and its reason is dropped, so callers cannot tell
  // the two apart.
  return SendCommand(CommandSocketPath(), command, nullptr) == SendResult::Sent ? Delivery::Sent : Delivery::NoPlayer;
}

int SendToRunningPlayer(RemoteCommand command, std::ostream& out, std::ostream& err) {
  const auto path = CommandSocketPath();
  std::string error;
  switch (SendCommand(path, command, &error)) {
    case SendResult::NoPlayer:
      err << "glimmerdeck: no player is running in this session (none listens at " << path.string() << ").\n";
      return 1;
    case SendResult::Failed:
      err << "glimmerdeck: " << error << ".\n";
      return 1;
    case SendResult::Sent:
      break;
  }
  // ReloadScene takes the last branch, as would any command added to the enum without its own
  // branch here.
  const char* what = command == RemoteCommand::Pause          ? "pause"
                     : command == RemoteCommand::Resume       ? "resume"
                     : command == RemoteCommand::Quit         ? "quit"
                     : command == RemoteCommand::ShowSettings ? "settings"
                                                              : "the new scene";
  out << "Sent " << what << " to the running player.\n";
  return 0;
}

}  // namespace gd
