/*
 * Runs a headless sway compositor for tests, inside a temporary runtime folder that holds its
 * config, log, sockets and screenshots. The constructor forks sway and polls until its Wayland and
 * IPC sockets answer; a failure leaves its reason in problem_. After that, Command drives sway
 * through swaymsg, ActiveOutputs parses its JSON reply, and Screenshot runs grim and decodes the
 * picture. These calls depend on the two socket paths found during startup, and the destructor
 * ends the process before deleting the folder.
 */
#include "tests/support/SwayServer.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/renderer/ImageCodec.h"

namespace gd {
namespace {

// Starting on a loaded machine, or under the sanitizers, can take a while.
constexpr auto kStartTimeout = std::chrono::seconds(60);

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // With "/usr/bin:/bin" (13 characters) the entries end at 8 and 13; start then becomes 14 and
  // the loop stops. The min turns npos into the end of the last entry.
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Whether a client can connect to the socket at `path` now.
bool Accepts(const std::string& path) {
  // A socket file can exist before its server listens, so only a completed connect counts.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// Makes one shell word: a quote inside closes the string, adds an escaped quote and reopens it, so
// it's becomes 'it'\''s'.
std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs `command` through the shell; its output and exit status.
bool Run(const std::string& command, std::string* output) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return false;
  std::string text;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  const int status = pclose(pipe);
  if (output) *output = std::move(text);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

SwayServer::SwayServer(int width, int height) {
  if (!OnPath("sway") || !OnPath("swaymsg") || !OnPath("grim")) {
    problem_ = "sway, swaymsg or grim is not installed";
    return;
  }
  std::string pattern = "/tmp/gd-sway-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) {
    problem_ = "no temporary folder for the compositor";
    return;
  }
  runtime_ = pattern;
  // Sway refuses root: as root it runs as nobody, in a runtime folder of nobody's.
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (uid == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) {
      problem_ = "running as root, and there is no user 'nobody' to run sway as";
      return;
    }
    uid = nobody->pw_uid, gid = nobody->pw_gid;
  }
  const auto config = runtime_ / "config";
  // The temporary stream closes at the end of this statement, so the config is on disk before the
  // fork.
  std::ofstream(config) << "output HEADLESS-1 resolution " << width << "x" << height << "\n"
                        << "xwayland disable\n"
                        << "default_border none\n";
  // Sway creates its sockets here under the chosen user, so that user must own the folder.
  if (chown(runtime_.c_str(), uid, gid) != 0 || chmod(runtime_.c_str(), 0700) != 0) {
    problem_ = "cannot give the compositor its runtime folder";
    return;
  }
  const std::string runtime = runtime_.string(), log = (runtime_ / "sway.log").string(), configPath = config.string();
  const bool dropRoot = getuid() == 0;
  pid_ = fork();
  if (pid_ == 0) {
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("WLR_BACKENDS", "headless", 1);
    setenv("WLR_RENDERER", "pixman", 1);
    setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DISPLAY");
    unsetenv("SWAYSOCK");
    // Opened before root is dropped; the duplicates on 1 and 2 survive the exec, while fd itself
    // closes.
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) dup2(fd, 1), dup2(fd, 2);
    // setuid comes last, because changing the groups needs the root rights it gives up.
    if (dropRoot && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(126);
    execlp("sway", "sway", "-c", configPath.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid_ < 0) {
    problem_ = "cannot start sway";
    return;
  }
  // Ready once both its sockets take connections.
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // WNOHANG returns 0 while sway runs. Once it has been reaped, pid_ is cleared so that Stop
    // cannot signal a reused process number.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      std::ifstream in(runtime_ / "sway.log");
      problem_ = "sway ended at start: " + std::string(std::istreambuf_iterator<char>(in), {});
      return;
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(runtime_, ec)) {
      const std::string name = entry.path().filename().string();
      // Takes wayland-1 but not wayland-1.lock.
      if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) display_ = entry.path().string();
      if (name.rfind("sway-ipc.", 0) == 0) ipcSocket_ = entry.path().string();
    }
    // The cheap checks come first; the version request then proves that sway answers, not merely
    // that it accepts.
    if (!display_.empty() && !ipcSocket_.empty() && Accepts(display_) && Accepts(ipcSocket_) &&
        Command({"-t", "get_version"})) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  problem_ = "sway did not open its sockets in time";
  Stop();
}

SwayServer::~SwayServer() {
  Stop();
  std::error_code ec;
  if (!runtime_.empty()) std::filesystem::remove_all(runtime_, ec);
}

// Does nothing without a running child, so calling it again from the destructor after a timeout is
// harmless.
void SwayServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// The SWAYSOCK prefix applies to this one swaymsg run and leaves the test's own environment alone.
bool SwayServer::Command(const std::vector<std::string>& arguments, std::string* output) const {
  std::string command = "SWAYSOCK=" + Quoted(ipcSocket_) + " swaymsg";
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  return Run(command, output);
}

std::vector<std::string> SwayServer::ActiveOutputs() const {
  std::string text;
  if (!Command({"-r", "-t", "get_outputs"}, &text)) return {};
  std::vector<std::string> names;
  // Parsing without exceptions gives a discarded value on bad JSON, which fails the array test
  // below.
  const auto outputs = nlohmann::json::parse(text, nullptr, false);
  if (!outputs.is_array()) return {};
  for (const auto& output : outputs) {
    if (output.value("active", false)) names.push_back(output.value("name", ""));
  }
  return names;
}

// An empty output name captures all outputs together; any failure gives empty pixels.
test::ScreenPixels SwayServer::Screenshot(const std::string& output) const {
  const auto file = runtime_ / "screenshot.png";
  std::string command = "WAYLAND_DISPLAY=" + Quoted(display_) + " grim";
  if (!output.empty()) command += " -o " + Quoted(output);
  command += " " + Quoted(file.string());
  if (!Run(command, nullptr)) return {};
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  std::string error;
  const auto image = DecodeImage(bytes, &error);
  if (!image) return {};
  test::ScreenPixels pixels;
  pixels.width = static_cast<int>(image->width);
  pixels.height = static_cast<int>(image->height);
  for (size_t i = 0; i + 3 < image->pixels.size(); i += 4) {
    const uint8_t* p = &image->pixels[i];
    // Bytes 10 20 30 FF (hex) become 0x302010; the fourth is dropped.
    pixels.rgb.push_back(uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
  }
  return pixels;
}

}  // namespace gd
