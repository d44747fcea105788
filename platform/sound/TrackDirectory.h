#pragma once
// TrackDirectory: a private directory (mode 0700, a fresh name made by this
// process) that sound tracks carried inside a document are written to so the
// sound system can play them as files. Files are created only directly
// inside it, under sanitised names, never over an existing entry and never
// through a link; the files it wrote and the directory itself are removed
// when it goes, and also when the process ends through exit() while it is
// still there (a library ending the process when the X connection breaks
// unwinds nothing).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gd {

// Where track directories are made by default: $XDG_RUNTIME_DIR (private to
// the user) when it names a directory, else $TMPDIR, else /tmp.
std::string DefaultTrackBase();

// A file name from a track's stored path: only its last component (after the
// last '/' or '\'), characters other than letters, digits and ". _-+()" and
// space replaced by '_', a leading '.' replaced by '_' (so never "." or ".."
// or a hidden file), at most 120 bytes (the end, with the extension, kept),
// and "track" when nothing is left.
std::string SanitiseTrackName(std::string_view storedPath);

class TrackDirectory {
 public:
  // Makes a new directory "glimmerdeck-XXXXXX" under `base`. Null, with the
  // reason in `error`, when it cannot.
  static std::unique_ptr<TrackDirectory> Create(const std::string& base, std::string* error);
  ~TrackDirectory();
  TrackDirectory(const TrackDirectory&) = delete;
  TrackDirectory& operator=(const TrackDirectory&) = delete;

  const std::string& Path() const { return path_; }

  // Writes `bytes` to a new file named after `storedPath` (sanitised; when
  // that name is taken, "2-name", "3-name"... is used instead) and answers
  // its full path, or empty when it cannot be written (nothing is left then).
  std::string Write(std::string_view storedPath, const std::vector<uint8_t>& bytes);

 private:
  TrackDirectory(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  // Creates `name` inside the directory; -1 with errno set when it cannot.
  int CreateFile(const std::string& name) const;
  // Removes the files written and the directory (once).
  void Remove();
  // At exit: removes every directory still there.
  static void RemoveAllLeft();

  std::string path_;
  int fd_;                          // the directory, opened once: files are made relative to it
  std::vector<std::string> names_;  // files written, removed at the end
};

}  // namespace gd
