#include "desktop/icons/FileOperations.h"

#include <fcntl.h>
#include <stdio.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <cerrno>
#include <cstring>

namespace gd {
namespace {

std::string Quoted(const std::filesystem::path& path) {
  return "\"" + path.filename().string() + "\"";
}

bool Exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// rename(2) that never replaces an existing target.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

std::string CopyInto(const std::filesystem::path& source, const std::filesystem::path& target) {
  std::error_code ec;
  std::filesystem::copy(
      source, target,
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks, ec);
  if (!ec) return {};
  std::error_code ignored;
  std::filesystem::remove_all(target, ignored);  // no half copy is left behind
  return "cannot copy " + Quoted(source) + ": " + ec.message();
}

}  // namespace

std::string RenameItem(const std::filesystem::path& folder, const std::string& from,
                       const std::string& to) {
  if (to.empty() || to == "." || to == ".." || to.find('/') != std::string::npos ||
      to.find('\0') != std::string::npos) {
    return "\"" + to + "\" cannot be a file name";
  }
  if (to == from) return {};
  const int error = RenameNoReplace(folder / from, folder / to);
  if (error == EEXIST) return "\"" + to + "\" already exists";
  if (error != 0) return "cannot rename \"" + from + "\": " + std::strerror(error);
  return {};
}

std::string MoveToTrash(const std::filesystem::path& item) {
  if (!Exists(item)) return Quoted(item) + " no longer exists";
  // Qt makes the Trash folder inside the data folder without making the data
  // folder itself; when that is missing it would put the file in a "files"
  // folder of the current directory. So the data folder is made first.
  const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (dataHome.isEmpty() || !QDir().mkpath(dataHome))
    return "cannot move " + Quoted(item) + " to the trash: no data folder";
  QFile file(QString::fromStdString(item.string()));
  if (!file.moveToTrash())
    return "cannot move " + Quoted(item) + " to the trash: " + file.errorString().toStdString();
  // Where it went must be a trash folder, never a relative path.
  const std::filesystem::path trashed = file.fileName().toStdString();
  if (!trashed.is_absolute()) {
    std::error_code ec;
    std::filesystem::rename(trashed, item, ec);
    return "cannot move " + Quoted(item) + " to the trash: no trash folder";
  }
  return {};
}

std::string FreeName(const std::filesystem::path& folder, const std::string& name) {
  if (!Exists(folder / name)) return name;
  // The number goes before the extension of a file ("notes (2).txt"), at
  // the end of a name without one or starting with its only dot.
  const std::filesystem::path as(name);
  std::string stem = name, extension;
  if (as.has_extension() && as.stem() != "") {
    extension = as.extension().string();
    stem = name.substr(0, name.size() - extension.size());
  }
  for (int n = 2;; ++n) {
    std::string candidate = stem + " (" + std::to_string(n) + ")" + extension;
    if (!Exists(folder / candidate)) return candidate;
  }
}

std::string MakeNewFolder(const std::filesystem::path& folder, const std::string& baseName,
                          std::string* made) {
  for (int n = 1; n < 1000; ++n) {
    const std::string name = n == 1 ? baseName : baseName + " " + std::to_string(n);
    std::error_code ec;
    if (std::filesystem::create_directory(folder / name, ec)) {
      if (made) *made = name;
      return {};
    }
    if (ec) return "cannot make the folder \"" + name + "\": " + ec.message();
  }
  return "cannot make a new folder: every name is taken";
}

std::string BringInto(const std::filesystem::path& folder,
                      const std::vector<std::filesystem::path>& sources, bool move,
                      std::vector<std::string>* made) {
  std::string errors;
  auto fail = [&errors](const std::string& error) {
    errors += (errors.empty() ? "" : "\n") + error;
  };
  std::error_code ec;
  const auto here = std::filesystem::weakly_canonical(folder, ec);
  for (const std::filesystem::path& source : sources) {
    if (!Exists(source)) {
      fail(Quoted(source) + " no longer exists");
      continue;
    }
    const auto from = std::filesystem::weakly_canonical(source, ec);
    if (move && from.parent_path() == here) continue;  // already here
    // A folder cannot go inside itself.
    const auto relative = here.lexically_relative(from);
    if (!relative.empty() && *relative.begin() != "..") {
      fail("cannot put " + Quoted(source) + " inside itself");
      continue;
    }
    const std::string name = FreeName(folder, source.filename().string());
    const auto target = folder / name;
    if (move) {
      const int error = RenameNoReplace(source, target);
      if (error == EXDEV) {
        // Another file system: copy, and remove the original only once the copy is whole.
        if (std::string copyError = CopyInto(source, target); !copyError.empty()) {
          fail(copyError);
          continue;
        }
        std::filesystem::remove_all(source, ec);
        if (ec)
          fail("copied " + Quoted(source) + " but cannot remove the original: " + ec.message());
      } else if (error != 0) {
        fail("cannot move " + Quoted(source) + ": " + std::strerror(error));
        continue;
      }
    } else if (std::string copyError = CopyInto(source, target); !copyError.empty()) {
      fail(copyError);
      continue;
    }
    if (made) made->push_back(name);
  }
  return errors;
}

}  // namespace gd
