#include "desktop/icons/FolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace gd {
namespace {

constexpr uint32_t kChangeMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                 IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF |
                                 IN_ONLYDIR;

}  // namespace

FolderWatch::FolderWatch(std::filesystem::path folder) : folder_(std::move(folder)) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  StartWatching();
}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) close(fd_);
}

bool FolderWatch::StartWatching() {
  if (fd_ < 0) return false;
  watch_ = inotify_add_watch(fd_, folder_.c_str(), kChangeMask);
  return watch_ >= 0;
}

bool FolderWatch::TakeChanges() {
  bool changed = std::exchange(first_, false);
  if (fd_ < 0) return true;  // no inotify at all: the caller lists every time
  // A folder that was missing may exist now; it is listed once it does.
  if (watch_ < 0) return StartWatching() || changed;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // EAGAIN: the queue is empty
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      changed = true;
      // The folder itself went away or moved: watch the path again when it is back.
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
        if (event->wd == watch_) {
          inotify_rm_watch(fd_, watch_);
          watch_ = -1;
        }
      }
    }
  }
  if (watch_ < 0) StartWatching();
  return changed;
}

}  // namespace gd
