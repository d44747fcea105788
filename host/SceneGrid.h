#pragma once
// The "Scenes" tab's grid: one preview per scene of the library with its
// name under it. Files dropped onto it from a file manager are handed on to
// be added to the library.

#include <QListWidget>
#include <filesystem>
#include <functional>
#include <vector>

namespace gd {

class SceneGrid final : public QListWidget {
 public:
  explicit SceneGrid(QWidget* parent = nullptr);

  // Gets the local files of every drop.
  using Dropped = std::function<void(const std::vector<std::filesystem::path>&)>;
  void OnDrop(Dropped dropped) { dropped_ = std::move(dropped); }

  // Each item's scene document (empty: the carried scene), as a QString of
  // the file's name bytes.
  static constexpr int kFileRole = Qt::UserRole;
  static std::filesystem::path FileOf(const QListWidgetItem* item);
  QListWidgetItem* ItemOf(const std::filesystem::path& file) const;

  // The size the previews are shown at: the thumbnails' 16:9, halved and more.
  static constexpr QSize kPreviewSize{112, 63};

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  Dropped dropped_;
};

}  // namespace gd
