/*
 * Opens its own connection to the X display, looks up the windows of the player class and sends
 * each one the message for the given command, reporting the outcome as text and exit code.
 */
#include "host/PlayerRemote.h"

#include "desktop/PlayerMessages.h"
#include "desktop/XDisplay.h"

namespace gd {

int SendToRunningPlayer(RemoteCommand command, std::ostream& out, std::ostream& err) {
  DisplayPtr display = OpenDisplay();
  if (!display) {
    err << "glimmerdeck: there is no X display to reach the player on (DISPLAY is " << DisplayName() << ").\n";
    return 1;
  }
  const auto windows = FindPlayerWindows(display.get(), kPlayerClass);
  if (windows.empty()) {
    err << "glimmerdeck: no player is running on display " << DisplayName() << ".\n";
    return 1;
  }
  // With two matching windows, both get the command, yet one line is printed and the result is 0.
  for (const XWindow window : windows) {
    switch (command) {
      case RemoteCommand::Pause:
        SendPlayerMessage(display.get(), window, kPauseMessage);
        break;
      case RemoteCommand::Resume:
        SendPlayerMessage(display.get(), window, kResumeMessage);
        break;
      case RemoteCommand::Quit:
        // Quit goes out as a window delete request, not as one of the player's own messages.
        SendDeleteWindow(display.get(), window);
        break;
      case RemoteCommand::ShowSettings:
        SendPlayerMessage(display.get(), window, kShowSettingsMessage);
        break;
    }
  }
  // The last branch stands for ShowSettings, so a new command needs a case here as well as in the
  // switch.
  const char* what = command == RemoteCommand::Pause    ? "pause"
                     : command == RemoteCommand::Resume ? "resume"
                     : command == RemoteCommand::Quit   ? "quit"
                                                        : "settings";
  out << "Sent " << what << " to the player on display " << DisplayName() << ".\n";
  return 0;
}

}  // namespace gd
