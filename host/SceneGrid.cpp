/*
 * Shows scenes as a fixed grid of icons and takes file drops. Items carry their document's path
 * under kFileRole, which FileOf and ItemOf read back. The drag handlers accept only drags with at
 * least one local file, and a drop hands those files to the callback set by OnDrop without adding
 * items itself.
 */
#include "host/SceneGrid.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace gd {
namespace {

std::vector<std::filesystem::path> LocalFiles(const QMimeData* data) {
  std::vector<std::filesystem::path> files;
  if (!data) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) files.emplace_back(QFile::encodeName(url.toLocalFile()).toStdString());
  }
  return files;
}

}  // namespace

SceneGrid::SceneGrid(QWidget* parent) : QListWidget(parent) {
  setViewMode(QListView::IconMode);
  setIconSize(kPreviewSize);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setWrapping(true);
  setWordWrap(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setTextElideMode(Qt::ElideRight);
  const int line = fontMetrics().height();
  // A cell leaves room for two lines of name: with a 16 pixel line it is 112 + 12 = 124 wide and
  // 63 + 32 + 8 = 103 high.
  setGridSize(QSize(kPreviewSize.width() + 12, kPreviewSize.height() + 2 * line + 8));
  setDragDropMode(QAbstractItemView::DropOnly);
  // Drops arrive at the widget under the pointer: the list's viewport.
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
}

std::filesystem::path SceneGrid::FileOf(const QListWidgetItem* item) {
  if (!item) return {};
  return QFile::encodeName(item->data(kFileRole).toString()).toStdString();
}

// An empty path finds the carried scene's item, whose role holds an empty name.
QListWidgetItem* SceneGrid::ItemOf(const std::filesystem::path& file) const {
  for (int i = 0; i < count(); ++i) {
    if (FileOf(item(i)) == file) return item(i);
  }
  return nullptr;
}

void SceneGrid::dragEnterEvent(QDragEnterEvent* event) {
  if (LocalFiles(event->mimeData()).empty()) return event->ignore();
  event->acceptProposedAction();
}

void SceneGrid::dragMoveEvent(QDragMoveEvent* event) {
  if (LocalFiles(event->mimeData()).empty()) return event->ignore();
  event->acceptProposedAction();
}

void SceneGrid::dropEvent(QDropEvent* event) {
  const auto files = LocalFiles(event->mimeData());
  if (files.empty()) return event->ignore();
  event->acceptProposedAction();
  if (dropped_) dropped_(files);
}

}  // namespace gd
