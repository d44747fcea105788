/*
 * Converts between a list of paths with a cut flag and the clipboard formats that file managers
 * exchange. Writing fills every format, while reading takes the paths from the URL list alone and
 * consults the other formats only for the flag.
 */
#include "desktop/icons/FileClipboard.h"

#include <QList>
#include <QUrl>

namespace gd {
namespace {

constexpr const char* kGnomeCopiedFiles = "x-special/gnome-copied-files";
constexpr const char* kKdeCutSelection = "application/x-kde-cutselection";

}  // namespace

std::unique_ptr<QMimeData> MakeClipboardData(const ClipboardFiles& files) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  QByteArray copied = files.cut ? "cut" : "copy";
  QString text;
  for (const auto& path : files.paths) {
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(path.string()));
    urls << url;
    // Two cut files give three lines: "cut", then one encoded URL each, with no newline at the
    // end.
    copied += "\n" + url.toEncoded();
    text += (text.isEmpty() ? "" : "\n") + QString::fromStdString(path.string());
  }
  data->setUrls(urls);  // text/uri-list
  data->setData(kGnomeCopiedFiles, copied);
  data->setData(kKdeCutSelection, files.cut ? "1" : "0");
  data->setText(text);
  return data;
}

std::optional<ClipboardFiles> ReadClipboardData(const QMimeData* data) {
  if (!data || !data->hasUrls()) return std::nullopt;
  ClipboardFiles files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) files.paths.emplace_back(url.toLocalFile().toStdString());
  }
  if (files.paths.empty()) return std::nullopt;
  // The first format present decides, even if the other disagrees; with neither, the files count
  // as copied.
  if (data->hasFormat(kGnomeCopiedFiles)) {
    files.cut = data->data(kGnomeCopiedFiles).split('\n').value(0).trimmed() == "cut";
  } else if (data->hasFormat(kKdeCutSelection)) {
    files.cut = data->data(kKdeCutSelection).trimmed() == "1";
  }
  return files;
}

}  // namespace gd
