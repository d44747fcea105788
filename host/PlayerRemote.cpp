#include "host/PlayerRemote.h"

#include "desktop/PlayerMessages.h"
#include "desktop/XDisplay.h"

namespace gd {

Delivery DeliverToRunningPlayer(RemoteCommand command) {
  DisplayPtr display = OpenDisplay();
  if (!display) return Delivery::NoDisplay;
  const auto windows = FindPlayerWindows(display.get(), kPlayerClass);
  if (windows.empty()) return Delivery::NoPlayer;
  for (const XWindow window : windows) {
    switch (command) {
      case RemoteCommand::Pause:
        SendPlayerMessage(display.get(), window, kPauseMessage);
        break;
      case RemoteCommand::Resume:
        SendPlayerMessage(display.get(), window, kResumeMessage);
        break;
      case RemoteCommand::Quit:
        SendDeleteWindow(display.get(), window);
        break;
      case RemoteCommand::ShowSettings:
        SendPlayerMessage(display.get(), window, kShowSettingsMessage);
        break;
      case RemoteCommand::ReloadScene:
        SendPlayerMessage(display.get(), window, kReloadSceneMessage);
        break;
    }
  }
  return Delivery::Sent;
}

int SendToRunningPlayer(RemoteCommand command, std::ostream& out, std::ostream& err) {
  switch (DeliverToRunningPlayer(command)) {
    case Delivery::NoDisplay:
      err << "glimmerdeck: there is no X display to reach the player on (DISPLAY is " << DisplayName() << ").\n";
      return 1;
    case Delivery::NoPlayer:
      err << "glimmerdeck: no player is running on display " << DisplayName() << ".\n";
      return 1;
    case Delivery::Sent:
      break;
  }
  const char* what = command == RemoteCommand::Pause          ? "pause"
                     : command == RemoteCommand::Resume       ? "resume"
                     : command == RemoteCommand::Quit         ? "quit"
                     : command == RemoteCommand::ShowSettings ? "settings"
                                                              : "the new scene";
  out << "Sent " << what << " to the player on display " << DisplayName() << ".\n";
  return 0;
}

}  // namespace gd
