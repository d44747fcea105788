#include "host/CommandSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace gd {
namespace {

// Each command's word on the socket.
struct CommandWord {
  RemoteCommand command;
  const char* word;
};
constexpr CommandWord kWords[] = {{RemoteCommand::Pause, "pause"},
                                  {RemoteCommand::Resume, "resume"},
                                  {RemoteCommand::Quit, "quit"},
                                  {RemoteCommand::ShowSettings, "settings"},
                                  {RemoteCommand::ReloadScene, "reload-scene"}};

// How long one side waits for the other's line: the player reads the
// command as soon as it accepts it; a player still starting (its scene
// loading) takes the command once it runs.
constexpr int kLineWaitMs = 1000;
constexpr auto kAnswerWait = std::chrono::seconds(30);

bool Address(const std::filesystem::path& path, sockaddr_un* address) {
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, text.c_str(), text.size() + 1);
  return true;
}

// A connected socket to `path`; -1 with errno set when nobody listens there.
int Connect(const std::filesystem::path& path) {
  sockaddr_un address;
  if (!Address(path, &address)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// Reads one line (without its newline) within `timeoutMs`; empty when none came.
std::string ReadLine(int fd, int timeoutMs) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (line.size() < 64) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return {};
    pollfd watched{fd, POLLIN, 0};
    const int ready = poll(&watched, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return {};
    char c = 0;
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return {};
    if (c == '\n') return line;
    line += c;
  }
  return {};
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The listeners there now, for the clean-up at exit; made and dropped on the
// thread that plays, which is also the one that calls exit().
std::vector<CommandListener*>& LiveListeners() {
  static std::vector<CommandListener*> live;
  return live;
}

}  // namespace

std::filesystem::path CommandSocketPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::filesystem::path(runtime) / "glimmerdeck-player.sock";
  // A folder of ours that only this user may enter; one someone else made is not used.
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path folder =
      std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("glimmerdeck-" + std::to_string(getuid()));
  mkdir(folder.c_str(), 0700);
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0) {
    return {};
  }
  return folder / "player.sock";
}

std::unique_ptr<CommandListener> CommandListener::Listen(const std::filesystem::path& path, std::string* error) {
  auto fail = [error](const std::string& text) {
    if (error) *error = text;
    return nullptr;
  };
  sockaddr_un address;
  if (path.empty() || !Address(path, &address)) return fail("no private folder for the command socket");
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return fail(std::string("cannot make the command socket: ") + std::strerror(errno));
  // Only this user may connect; the peer's credentials are checked as well.
  const mode_t previous = umask(077);
  int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  if (bound != 0 && errno == EADDRINUSE) {
    // What is left of a player that ended without removing it, or of one
    // that did not quit when asked: the newest player takes the place.
    unlink(path.c_str());
    bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  umask(previous);
  if (bound != 0 || listen(fd, 8) != 0) {
    const std::string reason = std::strerror(errno);
    close(fd);
    return fail("cannot listen at " + path.string() + ": " + reason);
  }
  struct stat info {};
  stat(path.c_str(), &info);
  auto listener = std::unique_ptr<CommandListener>(new CommandListener(fd, path, info.st_ino));
  // The list is made before the clean-up is registered, so it is still there when the clean-up runs.
  LiveListeners().push_back(listener.get());
  static const bool registered = std::atexit(&CommandListener::RemoveAllLeft) == 0;
  (void)registered;
  return listener;
}

CommandListener::~CommandListener() {
  auto& live = LiveListeners();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  Remove();
}

void CommandListener::Remove() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  struct stat info {};
  if (stat(path_.c_str(), &info) == 0 && info.st_ino == inode_) unlink(path_.c_str());
}

void CommandListener::RemoveAllLeft() {
  for (CommandListener* listener : LiveListeners()) listener->Remove();
}

std::optional<RemoteCommand> CommandListener::Accept() {
  const int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (peer < 0) return std::nullopt;
  ucred credentials{};
  socklen_t length = sizeof credentials;
  std::optional<RemoteCommand> command;
  if (getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == getuid()) {
    const std::string line = ReadLine(peer, kLineWaitMs);
    for (const CommandWord& entry : kWords) {
      if (line == entry.word) command = entry.command;
    }
    WriteAll(peer, command ? "ok\n" : "unknown command\n");
  }
  close(peer);
  return command;
}

SendResult SendCommand(const std::filesystem::path& path, RemoteCommand command, std::string* error) {
  const int fd = path.empty() ? -1 : Connect(path);
  if (fd < 0) {
    if (path.empty() || errno == ENOENT || errno == ECONNREFUSED) return SendResult::NoPlayer;
    if (error) *error = std::string("cannot reach the player at ") + path.string() + ": " + std::strerror(errno);
    return SendResult::Failed;
  }
  std::string word;
  for (const CommandWord& entry : kWords) {
    if (entry.command == command) word = entry.word;
  }
  const bool answered = WriteAll(fd, word + "\n") &&
                        ReadLine(fd, static_cast<int>(std::chrono::milliseconds(kAnswerWait).count())) == "ok";
  close(fd);
  if (!answered) {
    if (error) *error = "the player at " + path.string() + " did not answer";
    return SendResult::Failed;
  }
  return SendResult::Sent;
}

bool CloseRunningPlayer(const std::filesystem::path& path) {
  if (SendCommand(path, RemoteCommand::Quit, nullptr) != SendResult::Sent) return false;
  // It lets go of the socket as it ends: waited for, within bounds.
  const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
  while (std::chrono::steady_clock::now() < deadline) {
    const int fd = Connect(path);
    if (fd < 0) return true;
    close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace gd
