#pragma once
// The files another application drops onto the desktop, read from its
// text/uri-list: one URL a line (CR LF between lines, "#" lines are
// comments). Only files of this machine are taken: file:// URLs with no host,
// "localhost" or this machine's name. A list with anything else (a web page,
// a file on another host, text that is no URL) is refused as a whole, so a
// drop never brings in only part of what the user dragged.

#include <filesystem>
#include <string>
#include <vector>

namespace gd {

struct DroppedFiles {
  std::vector<std::filesystem::path> paths;
  std::string error;  // why the list was refused; empty when it was taken
};

// `hostName` is this machine's name (LocalHostName()).
DroppedFiles ReadDroppedFiles(const std::string& uriList, const std::string& hostName);
std::string LocalHostName();

// Whether every one of `paths` is on the file system of `folder` (so a move
// is a rename and costs nothing); false when one cannot be looked at.
bool OnFileSystemOf(const std::vector<std::filesystem::path>& paths,
                    const std::filesystem::path& folder);

// Whether every one of `paths` is an item of `folder` itself.
bool AllInFolder(const std::vector<std::filesystem::path>& paths,
                 const std::filesystem::path& folder);

}  // namespace gd
