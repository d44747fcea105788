#pragma once
// Files on the clipboard as file managers put them there: the list of file
// URLs as text/uri-list, with whether they were cut or copied in the forms
// file managers read (x-special/gnome-copied-files, whose first line is "cut"
// or "copy", and application/x-kde-cutselection), and the paths as plain text
// for text editors.

#include <QMimeData>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace gd {

struct ClipboardFiles {
  std::vector<std::filesystem::path> paths;
  bool cut = false;  // moved, not copied, when pasted
};

std::unique_ptr<QMimeData> MakeClipboardData(const ClipboardFiles& files);

// The local files on the clipboard; nullopt when it holds none. URLs that are
// not local files are left out.
std::optional<ClipboardFiles> ReadClipboardData(const QMimeData* data);

}  // namespace gd
