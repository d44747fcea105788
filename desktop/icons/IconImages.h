#pragma once
// The pictures of desktop icons: the freedesktop icon theme's icon for the
// file's type or a launcher's Icon, or a generic file or folder icon of our
// own when the theme has none. Pictures are kept once loaded.

#include <QImage>
#include <QMimeDatabase>
#include <map>
#include <string>

#include "desktop/icons/DesktopFolder.h"

namespace gd {

class IconImages {
 public:
  // Pictures of `size` × `size` pixels. Where Qt has no icon theme settings
  // from the desktop, the freedesktop defaults are filled in; icons the
  // session's theme lacks are looked for in Adwaita when no other fallback
  // theme is set.
  explicit IconImages(int size);

  const QImage& For(const DesktopItem& item);

  // Our own icons, drawn when the theme has nothing.
  static QImage DrawGenericFile(int size);
  static QImage DrawGenericFolder(int size);

 private:
  QImage FromTheme(const std::string& name) const;
  QImage FromFile(const std::string& path) const;

  int size_;
  QMimeDatabase mimes_;
  std::map<std::string, QImage> cache_;  // by icon name or picture path
};

}  // namespace gd
