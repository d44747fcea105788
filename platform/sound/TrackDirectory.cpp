#include "platform/sound/TrackDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>

namespace gd {
namespace {

// Leaves room for Write's number prefix: "1000-" makes the longest name 125 bytes, below the usual
// limit of 255.
constexpr size_t kMaxNameBytes = 120;
constexpr int kMaxAttempts = 1000;

bool IsDirectory(const char* path) {
  struct stat st {};
  return path && path[0] == '/' && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool SafeNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr("._-+() ", c) != nullptr;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  // One write may take only part of the bytes, so the loop goes on with the rest; empty input
  // succeeds at once.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return true;
}

// The directories there now, for the clean-up at exit. Directories are made
// and dropped on the thread that plays the scene, which is also the one that
// calls exit().
std::vector<TrackDirectory*>& LiveDirectories() {
  static std::vector<TrackDirectory*> live;
  return live;
}

}  // namespace

std::string DefaultTrackBase() {
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = std::getenv(variable);
    if (IsDirectory(value)) return value;
  }
  return "/tmp";
}

std::string SanitiseTrackName(std::string_view storedPath) {
  const size_t slash = storedPath.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? storedPath : storedPath.substr(slash + 1));
  for (char& c : name) {
    if (!SafeNameChar(c)) c = '_';
  }
  // Cut before the check for a leading dot, because the cut can expose one: a 130-byte name loses
  // its first 10 bytes, and a '.' in eleventh place then becomes '_'.
  if (name.size() > kMaxNameBytes) name.erase(0, name.size() - kMaxNameBytes);
  if (!name.empty() && name.front() == '.') name.front() = '_';
  if (name.empty()) name = "track";
  return name;
}

std::unique_ptr<TrackDirectory> TrackDirectory::Create(const std::string& base, std::string* error) {
  std::string path = base + "/glimmerdeck-XXXXXX";
  if (!mkdtemp(path.data())) {  // mode 0700, a name no one else has
    if (error) *error = "cannot make a directory for sound tracks in " + base + ": " + std::strerror(errno);
    return nullptr;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    ::rmdir(path.c_str());
    return nullptr;
  }
  auto directory = std::unique_ptr<TrackDirectory>(new TrackDirectory(std::move(path), fd));
  // The list is made before the clean-up is registered, so it is still
  // there when the clean-up runs.
  LiveDirectories().push_back(directory.get());
  static const bool registered = std::atexit(&TrackDirectory::RemoveAllLeft) == 0;
  (void)registered;
  return directory;
}

TrackDirectory::~TrackDirectory() {
  auto& live = LiveDirectories();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  Remove();
}

void TrackDirectory::Remove() {
  if (fd_ < 0) return;
  for (const std::string& name : names_) ::unlinkat(fd_, name.c_str(), 0);
  names_.clear();
  ::close(fd_);
  fd_ = -1;
  // Left in place when something else was put in it.
  ::rmdir(path_.c_str());
}

void TrackDirectory::RemoveAllLeft() {
  for (TrackDirectory* directory : LiveDirectories()) directory->Remove();
}

int TrackDirectory::CreateFile(const std::string& name) const {
  // O_EXCL with O_NOFOLLOW: an existing file or link of that name is never
  // opened, so nothing outside the directory can be written through it.
  return ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

std::string TrackDirectory::Write(std::string_view storedPath, const std::vector<uint8_t>& bytes) {
  const std::string base = SanitiseTrackName(storedPath);
  std::string name = base;
  int fd = CreateFile(name);
  // Only a taken name is worth another number; other errors end the search at once.
  for (int n = 2; fd < 0 && errno == EEXIST && n <= kMaxAttempts; ++n) {
    name = std::to_string(n) + "-" + base;
    fd = CreateFile(name);
  }
  if (fd < 0) return {};
  const bool written = WriteAll(fd, bytes);
  // Closing can report a delayed write error, so its result counts too.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlinkat(fd_, name.c_str(), 0);
    return {};
  }
  names_.push_back(name);
  return path_ + "/" + name;
}

}  // namespace gd
