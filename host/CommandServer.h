#pragma once
// The desktop player's end of the command socket in Qt's event loop: each
// command that comes is handed to the player as it arrives.

#include <functional>
#include <memory>
#include <ostream>

#include "host/CommandSocket.h"

class QSocketNotifier;

namespace gd {

class CommandServer {
 public:
  // Listens at CommandSocketPath(); without a socket the player runs on and
  // says why once on `err` (commands then cannot reach it).
  CommandServer(std::function<void(RemoteCommand)> handle, std::ostream& err);
  ~CommandServer();
  CommandServer(const CommandServer&) = delete;
  CommandServer& operator=(const CommandServer&) = delete;

 private:
  std::function<void(RemoteCommand)> handle_;
  std::unique_ptr<CommandListener> listener_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace gd
