/*
 * Finds the picture for a desktop item, going from the most specific source to the plainest. For
 * chooses theme icon names and a cache key from the kind of item, answers from cache_ when it can,
 * and otherwise tries a launcher's picture file, then the names through FromTheme, then a drawing
 * made here. The constructor completes Qt's theme settings first, because the lookups in FromTheme
 * depend on them.
 */
#include "desktop/icons/IconImages.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace gd {

namespace {

// Qt knows the session's icon theme and where themes live only on platforms
// that ask the desktop (not on the offscreen one, for instance). Fill in what
// is missing from the icon theme specification: the themes under the XDG
// data folders and ~/.icons, "hicolor" as the theme, and Adwaita, Debian's
// default, for icons the theme lacks.
void CompleteIconThemeSettings() {
  // Paths starting with ':' are Qt's built-in resources, not folders. Any other path means the
  // search paths were already supplied, and they are left as they are.
  QStringList paths = QIcon::themeSearchPaths();
  const bool onDisk = std::any_of(paths.begin(), paths.end(), [](const QString& p) { return !p.startsWith(':'); });
  if (!onDisk) {
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // An XDG_DATA_HOME that is not an absolute path counts as unset, and $HOME/.local/share takes
    // its place.
    if (dataHome && *dataHome == '/') {
      paths << QString::fromLocal8Bit(dataHome) + "/icons";
    } else if (home && *home) {
      paths << QString::fromLocal8Bit(home) + "/.local/share/icons";
    }
    if (home && *home) paths << QString::fromLocal8Bit(home) + "/.icons";
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    const QString dirs = dataDirs && *dataDirs ? QString::fromLocal8Bit(dataDirs) : "/usr/local/share:/usr/share";
    for (const QString& dir : dirs.split(':', Qt::SkipEmptyParts)) paths << dir + "/icons";
    QIcon::setThemeSearchPaths(paths);
  }
  if (QIcon::themeName().isEmpty()) QIcon::setThemeName("hicolor");
  const QString fallback = QIcon::fallbackThemeName();
  if (fallback.isEmpty() || fallback == QLatin1String("hicolor")) QIcon::setFallbackThemeName("Adwaita");
}

}  // namespace

IconImages::IconImages(int size) : size_(size) { CompleteIconThemeSettings(); }

QImage IconImages::FromTheme(const std::string& name) const {
  if (name.empty()) return {};
  const QIcon icon = QIcon::fromTheme(QString::fromStdString(name));
  if (icon.isNull()) return {};
  QImage image = icon.pixmap(QSize(size_, size_)).toImage();
  if (image.isNull()) return {};
  // The theme may answer with another size than asked for. Scaling keeps the proportions, so a 32
  // × 16 picture becomes 48 × 24 for a size of 48, not a square.
  if (image.width() != size_ || image.height() != size_) {
    image = image.scaled(size_, size_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage IconImages::FromFile(const std::string& path) const {
  QImage image(QString::fromStdString(path));
  if (image.isNull()) return {};
  return image.scaled(size_, size_, Qt::KeepAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The reference points into cache_, a std::map, whose entries stay where they are when others are
// added. It holds as long as this object does.
const QImage& IconImages::For(const DesktopItem& item) {
  std::vector<std::string> names;
  std::string key;
  if (IsOwnIcon(item)) {
    // The desktop's own icons name their theme icons (a full or an empty trash, a volume's kind).
    names = item.themeIcons;
    // The prefixes keep the kinds apart, so a launcher whose Icon is "folder" does not share an
    // entry with real folders.
    key = "own:";
    for (const std::string& name : names) key += name + ",";
  } else if (item.directory) {
    names = {"folder", "inode-directory"};
    key = "folder";
  } else if (item.launcher) {
    names = {item.icon, "application-x-executable"};
    key = "launcher:" + item.icon;
  } else {
    const QMimeType mime = mimes_.mimeTypeForFile(QString::fromStdString(item.path.string()));
    names = {mime.iconName().toStdString(), mime.genericIconName().toStdString(), "text-x-generic"};
    key = "mime:" + mime.name().toStdString();
  }
  if (const auto it = cache_.find(key); it != cache_.end()) return it->second;

  QImage image;
  // An Icon that is an absolute path names a picture file. If it cannot be loaded, the image stays
  // null and the loop below goes on to the theme names.
  if (item.launcher && !item.icon.empty() && item.icon[0] == '/') image = FromFile(item.icon);
  for (const std::string& name : names) {
    if (!image.isNull()) break;
    image = FromTheme(name);
  }
  // The drawn icon is cached like a found one, so a theme without the icon is not searched again
  // for the same key.
  if (image.isNull()) image = item.directory ? DrawGenericFolder(size_) : DrawGenericFile(size_);
  return cache_[key] = image;
}

// Coordinates are laid out on a 48 × 48 grid and multiplied by s; at size 96, s is 2 and the page
// runs from x 18 to 78.
QImage IconImages::DrawGenericFile(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size / 48.0;
  const qreal left = 9 * s, top = 3 * s, right = 39 * s, bottom = 45 * s, ear = 10 * s;
  QPainterPath page;
  page.moveTo(left, top);
  page.lineTo(right - ear, top);
  page.lineTo(right, top + ear);
  page.lineTo(right, bottom);
  page.lineTo(left, bottom);
  page.closeSubpath();
  p.setPen(QPen(QColor(120, 120, 120), 1.2 * s));
  p.setBrush(QColor(246, 246, 244));
  p.drawPath(page);
  QPainterPath fold;
  fold.moveTo(right - ear, top);
  fold.lineTo(right - ear, top + ear);
  fold.lineTo(right, top + ear);
  fold.closeSubpath();
  p.setBrush(QColor(214, 214, 210));
  p.drawPath(fold);
  p.setPen(QPen(QColor(170, 170, 170), 1.6 * s));
  // The text lines sit at 20, 24, … 40 on the grid; the last ends at 27 instead of 34, like the
  // end of a paragraph.
  for (int line = 0; line < 6; ++line) {
    const qreal y = top + 17 * s + line * 4 * s;
    p.drawLine(QPointF(left + 5 * s, y), QPointF(right - (line == 5 ? 12 : 5) * s, y));
  }
  return image;
}

// Uses the same 48-unit grid as DrawGenericFile. Back and front share the bottom edge at 41, and
// the front starts at 18, leaving the tab and a strip of the back in view.
QImage IconImages::DrawGenericFolder(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size / 48.0;
  p.setPen(QPen(QColor(150, 110, 30), 1.2 * s));
  // The tab and back, then the front a shade lighter.
  QPainterPath back;
  back.moveTo(4 * s, 10 * s);
  back.lineTo(18 * s, 10 * s);
  back.lineTo(22 * s, 14 * s);
  back.lineTo(44 * s, 14 * s);
  back.lineTo(44 * s, 41 * s);
  back.lineTo(4 * s, 41 * s);
  back.closeSubpath();
  p.setBrush(QColor(214, 160, 52));
  p.drawPath(back);
  p.setBrush(QColor(240, 194, 84));
  p.drawRoundedRect(QRectF(4 * s, 18 * s, 40 * s, 23 * s), 2 * s, 2 * s);
  return image;
}

}  // namespace gd
