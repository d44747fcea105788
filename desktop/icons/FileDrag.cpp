/*
 * Packs the paths into one Qt drag and blocks in exec until it ends. The result of exec is
 * ignored, so nothing here acts on the files afterwards.
 */
#include "desktop/icons/FileDrag.h"

#include <QCoreApplication>
#include <QDrag>
#include <QList>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>

namespace gd {

void DragFilesOut(const std::vector<std::filesystem::path>& paths, const QImage& icon) {
  if (paths.empty()) return;
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  QString text;
  for (const auto& path : paths) {
    urls << QUrl::fromLocalFile(QString::fromStdString(path.string()));
    text += (text.isEmpty() ? "" : "\n") + QString::fromStdString(path.string());
  }
  data->setUrls(urls);  // text/uri-list
  data->setText(text);
  // Qt deletes the drag once it is over.
  auto* drag = new QDrag(QCoreApplication::instance());
  // The drag takes ownership of the data, hence the release.
  drag->setMimeData(data.release());
  if (!icon.isNull()) {
    drag->setPixmap(QPixmap::fromImage(icon));
    drag->setHotSpot(QPoint(icon.width() / 2, icon.height() / 2));
  }
  // Copy is the default action among the three offered.
  drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
}

}  // namespace gd
