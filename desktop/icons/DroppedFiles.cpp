/*
 * Parses a dropped URI list into local paths and answers the questions that help choose between
 * moving and copying: whether the paths share the folder's file system, and whether they already
 * lie in it. Parsing needs the host name from LocalHostName, while the two path checks look at the
 * disk and answer false on errors.
 */
#include "desktop/icons/DroppedFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <climits>

namespace gd {
namespace {

bool DeviceOf(const std::filesystem::path& path, dev_t* device) {
  // lstat looks at a link itself, since renaming a link moves the link and not its target.
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return false;
  *device = status.st_dev;
  return true;
}

}  // namespace

DroppedFiles ReadDroppedFiles(const std::string& uriList, const std::string& hostName) {
  DroppedFiles files;
  for (QByteArray line : QByteArray::fromStdString(uriList).split('\n')) {
    // Splitting at the line feed leaves the carriage return of a CR LF pair, which trimming
    // removes.
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
    const QString host = url.host();
    const bool local = url.isValid() && url.scheme() == "file" && !url.path().isEmpty() &&
                       (host.isEmpty() || host.compare("localhost", Qt::CaseInsensitive) == 0 ||
                        host.compare(QString::fromStdString(hostName), Qt::CaseInsensitive) == 0);
    if (!local) {
      const std::string shown = line.left(200).toStdString();
      // Returning a fresh value drops the paths gathered from earlier lines.
      return {{},
              "only files of this computer can be dropped onto the desktop, not \"" + shown + "\""};
    }
    files.paths.emplace_back(url.path().toStdString());
  }
  if (files.paths.empty()) files.error = "the drop held no files";
  return files;
}

std::string LocalHostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The last byte stays zero, so the name is terminated even if it was cut short.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

bool OnFileSystemOf(const std::vector<std::filesystem::path>& paths,
                    const std::filesystem::path& folder) {
  dev_t here = 0;
  if (!DeviceOf(folder, &here)) return false;
  for (const auto& path : paths) {
    dev_t device = 0;
    if (!DeviceOf(path, &device) || device != here) return false;
  }
  return true;
}

bool AllInFolder(const std::vector<std::filesystem::path>& paths,
                 const std::filesystem::path& folder) {
  std::error_code ec;
  const auto here = std::filesystem::weakly_canonical(folder, ec);
  // An empty list answers false here, unlike in OnFileSystemOf.
  if (ec || paths.empty()) return false;
  for (const auto& path : paths) {
    if (std::filesystem::weakly_canonical(path, ec).parent_path() != here || ec) return false;
  }
  return true;
}

}  // namespace gd
