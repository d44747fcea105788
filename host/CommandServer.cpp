/*
 * Opens the listening socket once and lets a read notifier drive it, so each activation accepts
 * one connection.
 */
#include "host/CommandServer.h"

#include <QSocketNotifier>

namespace gd {

CommandServer::CommandServer(std::function<void(RemoteCommand)> handle, std::ostream& err)
    : handle_(std::move(handle)) {
  std::string error;
  listener_ = CommandListener::Listen(CommandSocketPath(), &error);
  if (!listener_) {
    err << "glimmerdeck: " << error << "; --pause, --resume, --quit and --settings cannot reach this player.\n";
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(listener_->Fd(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    if (const auto command = listener_->Accept()) handle_(*command);
  });
}

// Members are destroyed in reverse order, so the notifier stops watching the descriptor before the
// listener closes it.
CommandServer::~CommandServer() = default;

}  // namespace gd
