#pragma once
// Watching the desktop folder for changes instead of listing it over and
// over: the kernel's inotify queue is read without blocking once per tick, so
// an unchanged folder costs one read that finds nothing. Items created,
// removed, renamed, rewritten (a launcher's name) or given other permissions
// (a launcher's trust) all count as changes. A folder that is missing or
// replaced is watched again as soon as it exists.

#include <filesystem>

namespace gd {

class FolderWatch {
 public:
  explicit FolderWatch(std::filesystem::path folder);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Whether anything in the folder changed since the last call. The first
  // call answers true, and so does every call that cannot tell (no watch,
  // the kernel's queue overflowed), so the caller lists the folder then.
  bool TakeChanges();

 private:
  bool StartWatching();

  std::filesystem::path folder_;
  int fd_ = -1;
  int watch_ = -1;
  bool first_ = true;
};

}  // namespace gd
