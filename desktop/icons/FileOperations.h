#pragma once
// What the desktop does to the files behind its icons: rename, move to the
// trash, make a new folder, and bring files in by copying or moving them.
// Nothing here overwrites a file that exists, and a step that fails leaves
// its file where and as it was. Each operation answers an error to show the
// user, empty when it succeeded.

#include <filesystem>
#include <string>
#include <vector>

namespace gd {

// Renames `from` (a name in `folder`) to `to`. Refused: an empty name, "." or
// "..", a name with a slash, and a name that is already taken.
std::string RenameItem(const std::filesystem::path& folder, const std::string& from,
                       const std::string& to);

// Moves `item` to the user's trash (the freedesktop trash, restorable from
// any file manager).
std::string MoveToTrash(const std::filesystem::path& item);

// Makes a folder named `baseName` in `folder`, or "baseName 2", "baseName 3",
// … when that is taken. `made` receives the name used.
std::string MakeNewFolder(const std::filesystem::path& folder, const std::string& baseName,
                          std::string* made);

// A free name in `folder` for an item called `name`: the name itself, else
// "stem (2).ext", "stem (3).ext", …
std::string FreeName(const std::filesystem::path& folder, const std::string& name);

// Copies (or, with `move`, moves) each of `sources` into `folder` under a
// free name; an item already in `folder` is left alone by a move and copied
// beside itself by a copy. Folders go with everything in them. A move across
// file systems copies first and removes the original only once the copy is
// whole. `made` receives the new names; one error line per item that failed.
std::string BringInto(const std::filesystem::path& folder,
                      const std::vector<std::filesystem::path>& sources, bool move,
                      std::vector<std::string>* made = nullptr);

}  // namespace gd
