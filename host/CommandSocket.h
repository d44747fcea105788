#pragma once
// How `glimmerdeck --pause`, `--resume`, `--quit` and `--settings` and a
// second start reach the desktop player, the same on X11 and on Wayland: a
// Unix socket in the user's runtime folder (XDG_RUNTIME_DIR) that the desktop
// player listens on (previews do not). A command is one line naming it; the
// player answers "ok" and carries it out. Connections from another user are
// refused before anything is read.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/PlayerRemote.h"

namespace gd {

// $XDG_RUNTIME_DIR/glimmerdeck-player.sock; without a runtime folder, one
// of our own under the temporary folder (made private to this user).
std::filesystem::path CommandSocketPath();

class CommandListener {
 public:
  // Listens at `path`, taking the place of a socket no player answers on
  // any more; null, with the reason in `error`, when it cannot.
  static std::unique_ptr<CommandListener> Listen(const std::filesystem::path& path, std::string* error);
  // Stops listening; the socket file goes unless another player has taken
  // its place. It goes as well when the process ends through exit() while
  // the listener is there (Xlib ends the process so when the X connection
  // breaks, unwinding nothing).
  ~CommandListener();
  CommandListener(const CommandListener&) = delete;
  CommandListener& operator=(const CommandListener&) = delete;

  int Fd() const { return fd_; }
  // Takes one waiting connection and answers it: the command it named, or
  // none for a peer of another user or a line that names no command.
  std::optional<RemoteCommand> Accept();

 private:
  CommandListener(int fd, std::filesystem::path path, unsigned long inode)
      : fd_(fd), path_(std::move(path)), inode_(inode) {}
  // Closes the socket and removes its file when it is still ours (once).
  void Remove();
  static void RemoveAllLeft();

  int fd_;
  std::filesystem::path path_;
  unsigned long inode_;  // of the socket file we made
};

enum class SendResult { Sent, NoPlayer, Failed };
// Sends `command` to the player listening at `path` and waits for its answer.
SendResult SendCommand(const std::filesystem::path& path, RemoteCommand command, std::string* error);
// Asks a running desktop player to quit and waits (within bounds) until it
// has let go of its socket. True when there was one.
bool CloseRunningPlayer(const std::filesystem::path& path);

}  // namespace gd
