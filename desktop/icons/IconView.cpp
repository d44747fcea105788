/*
 * Shows the desktop folder's items, and the desktop's own icons, as a grid the user can select,
 * drag, rename and open. Refresh turns changes on disk into a new items_ through ReadItems, and
 * Layout then gives the items cells from the saved places_. Mouse and key handlers steer mode_,
 * the selection and the rename, and mark changed_; Paint draws the result into a bitmap and clears
 * that mark. Commands run through Trigger, and their errors gather in Fail until TakeError hands
 * them over. ReadItems replaces all of items_, so no index, pointer or reference to an item may be
 * kept across a Refresh.
 */
#include "desktop/icons/IconView.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <optional>

#include "desktop/icons/DesktopEntry.h"
#include "desktop/icons/FileClipboard.h"
#include "desktop/icons/FileManager.h"
#include "desktop/icons/FileOperations.h"
#include "desktop/icons/LauncherTrust.h"
#include "desktop/icons/Trash.h"

namespace gd {
namespace {

constexpr int kIconTop = 4;       // icon below the cell's top
constexpr int kLabelGap = 4;      // label below the icon
constexpr int kLabelPadding = 2;  // label inside the cell's sides
// Must cover the blur: two passes of a 3 × 3 box spread the text by 2 pixels, so a border of 3
// cuts nothing off.
constexpr int kShadowReach = 3;   // how far a label's shadow spreads
constexpr int kMaxLines = 2;
constexpr int kDragThreshold = 4;  // pixels the pointer moves before a press becomes a drag

const QColor kSelectionFill(90, 140, 220, 120);
const QColor kSelectionEdge(150, 190, 255, 190);
const QColor kBandFill(110, 160, 235, 70);
const QColor kBandEdge(160, 200, 255, 210);

// The first variable that is set and not empty wins, in the usual order of precedence for
// messages. An empty answer means the session names no locale.
std::string SessionLocale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(variable); value && *value) return value;
  }
  return {};
}

// The label broken into at most kMaxLines lines of `width` pixels, at word
// boundaries where it can, the last line elided when the text is longer.
QStringList LabelLines(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    // The last line allowed takes all the remaining text rather than what the layout would fit, so
    // that eliding can see there is more. With two lines, the first is broken normally and the
    // second holds the rest, shortened if needed.
    if (lines.size() == kMaxLines - 1) {
      const QString rest = text.mid(line.textStart());
      lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  // An empty label still gets one line, so its rectangle and shadow have a height.
  if (lines.isEmpty()) lines << QString();
  return lines;
}

// A soft shadow under text: the text in black, blurred by two box passes.
QImage Shadow(const QStringList& lines, const QFont& font, int width, int lineHeight) {
  const int pad = kShadowReach;
  QImage image(width + 2 * pad, lineHeight * static_cast<int>(lines.size()) + 2 * pad,
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    // The painter lives in a block of its own so that it has finished with the image before the
    // pixels are read below.
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i) {
      p.drawText(QRect(pad, pad + i * lineHeight, width, lineHeight),
                 Qt::AlignHCenter | Qt::AlignTop, lines[i]);
    }
  }
  const int w = image.width(), h = image.height();
  std::vector<int> alpha(static_cast<size_t>(w) * h), blurred(alpha.size());
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) alpha[static_cast<size_t>(y) * w + x] = qAlpha(row[x]);
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        int sum = 0, count = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int sx = x + dx, sy = y + dy;
            // Neighbours outside the image are left out of both sum and count, so a corner
            // averages 4 pixels and not 9.
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            sum += alpha[static_cast<size_t>(sy) * w + sx];
            ++count;
          }
        }
        // Somewhat stronger than a plain average so that labels read on light pictures.
        blurred[static_cast<size_t>(y) * w + x] = std::min(255, sum * 2 / count);
      }
    }
    alpha.swap(blurred);
  }
  // The blurred alpha is cut to three quarters, at most 191 of 255, so the shadow stays
  // translucent. Black with any alpha is valid premultiplied colour, so the pixels can be written
  // directly.
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x)
      row[x] = qRgba(0, 0, 0, alpha[static_cast<size_t>(y) * w + x] * 3 / 4);
  }
  return image;
}

// Falls back to the path as given when it cannot be made absolute.
std::filesystem::path Absolute(const std::filesystem::path& folder) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(folder, ec);
  return ec ? folder : absolute;
}

std::filesystem::path HomeFolder() {
  return QFile::encodeName(QDir::homePath()).toStdString();
}

// Left squared because it is used just to compare distances, which needs no root.
int SquaredDistance(QPoint a, QPoint b) {
  const QPoint d = a - b;
  return d.x() * d.x() + d.y() * d.y();
}

// The padding of the name while it is renamed.
constexpr int kEditorPadding = 2;

}  // namespace

// watch_ is built from folder_, so folder_ has to be declared before it in the class: members are
// initialized in declaration order, whatever order is written here.
IconView::IconView(std::filesystem::path folder, std::filesystem::path placesFile, Opener opener)
    : folder_(Absolute(folder)),
      places_(std::move(placesFile)),
      opener_(std::move(opener)),
      locale_(SessionLocale()),
      watch_(folder_),
      own_(HomeFolder()) {
  // No item has been read yet, so the Layout inside SetMetrics has nothing to place and cannot
  // write the places file before Load has read it.
  SetMetrics(IconMetrics{});
  places_.Load();
}

// Ends a drag or selection band under way, whose coordinates belong to the old size. Negative
// sizes count as 0. Saved places are kept, so icons that no longer fit return to them when the
// window grows again.
void IconView::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  mode_ = Mode::None;
  MakeCells();
  Layout();
}

void IconView::SetGeometry(DesktopGeometry geometry) {
  if (geometry == geometry_) return;
  geometry_ = std::move(geometry);
  mode_ = Mode::None;
  MakeCells();
  Layout();
}

// The order matters: the font comes before the line height, both before the labels measured with
// them, and the cells before Layout, which hands them out. IconImages loads for a single size, so
// a new one is made and the old pictures go.
void IconView::SetMetrics(const IconMetrics& metrics) {
  metrics_ = metrics;
  images_ = std::make_unique<IconImages>(metrics_.iconSize);
  font_.setPixelSize(metrics_.fontPixels);
  lineHeight_ = QFontMetrics(font_).height();
  for (Item& item : items_) MakeLabel(item);
  mode_ = Mode::None;
  MakeCells();
  Layout();
}

void IconView::SetShowHidden(bool show) {
  if (show == showHidden_) return;
  showHidden_ = show;
  read_ = false;  // the next Refresh lists the folder again
  Refresh();
}

// Answers whether the items were rebuilt. Both watches are asked on every call, and TakeChanges
// stands left of the || so that its queue is emptied even when read_ already forces a listing.
bool IconView::Refresh() {
  const bool folderChanged = watch_.TakeChanges() || !read_;
  const bool ownChanged = own_.TakeChanges();
  if (!folderChanged) {
    if (!ownChanged) return false;
    // Only the desktop's own icons changed, so the names from the last listing serve again and the
    // folder is not listed.
    ReadItems(names_);
    Layout();
    return true;
  }
  ++listings_;
  // Listed after the watch was emptied: a change that arrives during the listing stays in the
  // queue and brings another listing at the next call.
  std::vector<std::string> names = ListDesktopNames(folder_, showHidden_);
  // The same names may still hold changes: a launcher's new name or trust.
  read_ = true;
  // One name gone and one come in the same tick is a rename: the item keeps
  // its place under its new label.
  std::vector<std::string> gone, come;
  // set_difference needs both lists sorted by NameOrder. From {a.txt, b.txt} to {a.txt, c.txt},
  // gone is {b.txt} and come is {c.txt}, which is taken as a rename.
  std::set_difference(names_.begin(), names_.end(), names.begin(), names.end(),
                      std::back_inserter(gone), NameOrder);
  std::set_difference(names.begin(), names.end(), names_.begin(), names_.end(),
                      std::back_inserter(come), NameOrder);
  std::optional<QPoint> renamedFrom;
  // With more than one name on either side there is no telling which became which, so those items
  // are treated as removed and new. The position is copied here because ReadItems clears items_.
  if (gone.size() == 1 && come.size() == 1) {
    for (const Item& item : items_) {
      if (item.entry.fileName == gone.front()) renamedFrom = item.position;
    }
  }
  names_ = std::move(names);
  ReadItems(names_);
  if (renamedFrom) {
    for (const Item& item : items_) {
      // A label that already has a place keeps it. This covers a launcher whose file was renamed
      // while its shown name stayed, and a place FinishRename has set. It has to happen before
      // Layout, which would otherwise give the item the first free cell.
      if (item.entry.fileName == come.front() && !places_.Find(item.entry.label)) {
        places_.Set(item.entry.label, renamedFrom->x(), renamedFrom->y());
        places_.Save();
      }
    }
  }
  Layout();
  return true;
}

// Cancels any drag or band in either direction; while hidden, the mouse, key and text handlers
// return at once.
void IconView::SetVisible(bool visible) {
  visible_ = visible;
  mode_ = Mode::None;
  band_ = QRect();
}

// Rebuilds items_ from disk, matching old and new items by file name since indexes shift. It
// leaves positions unset, so Layout has to follow.
void IconView::ReadItems(const std::vector<std::string>& names) {
  // The selection, focus and a rename under way follow their items through a rebuild.
  std::vector<std::string> selected;
  for (const Item& item : items_) {
    if (item.selected) selected.push_back(item.entry.fileName);
  }
  auto nameOf = [this](int index) {
    return index >= 0 && index < static_cast<int>(items_.size())
               ? items_[static_cast<size_t>(index)].entry.fileName
               : std::string();
  };
  const std::string focused = nameOf(focus_), renamed = nameOf(renaming_);
  items_.clear();
  focus_ = renaming_ = -1;
  mode_ = Mode::None;
  // The desktop's own icons come first, then the folder's items.
  std::vector<DesktopItem> entries = own_.Items();
  for (const std::string& name : names) {
    // An item that cannot be read, for example because it vanished after the listing, is skipped,
    // so items_ can be shorter than names.
    if (auto entry = ReadDesktopItem(folder_, name, locale_)) entries.push_back(std::move(*entry));
  }
  for (DesktopItem& entry : entries) {
    Item item;
    item.entry = std::move(entry);
    MakeLabel(item);
    item.selected =
        std::find(selected.begin(), selected.end(), item.entry.fileName) != selected.end();
    // The item is appended below, so the current size is the index it will get.
    if (item.entry.fileName == focused) focus_ = static_cast<int>(items_.size());
    if (item.entry.fileName == renamed) renaming_ = static_cast<int>(items_.size());
    items_.push_back(std::move(item));
  }
  changed_ = true;
}

// The shadow is blurred once here and kept with the item, so Paint only has to copy it. Call this
// again whenever the label, font, line height or cell width changes.
void IconView::MakeLabel(Item& item) const {
  const int width = metrics_.cellWidth - 2 * kLabelPadding;
  item.lines = LabelLines(QString::fromStdString(item.entry.label), font_, width);
  item.shadow = Shadow(item.lines, font_, width, lineHeight_);
}

void IconView::MakeCells() {
  areas_ = UsableAreas(geometry_, QSize(width_, height_));
  cells_.clear();
  // Down each column of each area, then the next column; the primary monitor first.
  for (const QRect& area : areas_) {
    // An 800 × 600 area with the default metrics gives (800 - 8) / 96 = 8 columns and (600 - 8) /
    // 100 = 5 rows. An area too small for a cell still gets one.
    const int columns = std::max(1, (area.width() - metrics_.margin) / metrics_.cellWidth);
    const int rows = std::max(1, (area.height() - metrics_.margin) / metrics_.cellHeight);
    for (int column = 0; column < columns; ++column) {
      for (int row = 0; row < rows; ++row) {
        cells_.emplace_back(area.left() + metrics_.margin + column * metrics_.cellWidth,
                            area.top() + metrics_.margin + row * metrics_.cellHeight);
      }
    }
  }
}

QRect IconView::CellRect(QPoint position) const {
  return {position, QSize(metrics_.cellWidth, metrics_.cellHeight)};
}

// Compares rectangles, not cell numbers, so it also holds for positions off the grid. Neighbouring
// cells share no pixel and do not count as overlapping.
bool IconView::Taken(const std::vector<QRect>& taken, QPoint position) const {
  const QRect cell = CellRect(position);
  return std::any_of(taken.begin(), taken.end(),
                     [&](const QRect& r) { return r.intersects(cell); });
}

// The whole cell has to lie within one area; a position straddling two monitors does not fit.
bool IconView::Fits(QPoint position) const {
  const QRect cell = CellRect(position);
  return std::any_of(areas_.begin(), areas_.end(),
                     [&](const QRect& area) { return area.contains(cell); });
}

// Takes cells in the order of cells_. It always finds one, but when the grid is full the position
// may lie beyond the visible area.
QPoint IconView::FirstFreeCell(const std::vector<QRect>& taken) const {
  for (const QPoint cell : cells_) {
    if (!Taken(taken, cell)) return cell;
  }
  // Every cell is taken: further columns right of the primary area's last.
  const QRect area = areas_.empty() ? QRect(0, 0, width_, height_) : areas_.front();
  const int rows = std::max(1, (area.height() - metrics_.margin) / metrics_.cellHeight);
  // Starts at the first column past the grid, column 8 at x = 776 for an 800 pixel wide area with
  // the default metrics. The taken list is finite and the columns are not bounded, so the loop
  // ends.
  for (int column = std::max(1, (area.width() - metrics_.margin) / metrics_.cellWidth);; ++column) {
    for (int row = 0; row < rows; ++row) {
      const QPoint cell(area.left() + metrics_.margin + column * metrics_.cellWidth,
                        area.top() + metrics_.margin + row * metrics_.cellHeight);
      if (!Taken(taken, cell)) return cell;
    }
  }
}

// Answers (-1, -1) when no cell is free; callers test for a negative x. Of two cells equally near,
// the earlier one in cells_ wins because the comparison is strict.
QPoint IconView::NearestFreeCell(QPoint wanted, const std::vector<QRect>& taken) const {
  QPoint best(-1, -1);
  int bestDistance = INT_MAX;
  for (const QPoint cell : cells_) {
    const int distance = SquaredDistance(cell, wanted);
    if (distance < bestDistance && !Taken(taken, cell)) best = cell, bestDistance = distance;
  }
  return best;
}

// Ignores what is taken, so it snaps a position to the grid and nothing more. The caller has to
// check the cell itself.
QPoint IconView::NearestCell(QPoint wanted) const {
  return NearestFreeCell(wanted, {});
}

// Works in two passes: items with a saved place go first, so that an item without one cannot take
// a cell that belongs to another. The remaining items then fill the free cells in order.
void IconView::Layout() {
  std::vector<QRect> taken;
  std::vector<bool> placed(items_.size(), false);
  for (size_t i = 0; i < items_.size(); ++i) {
    const IconPlace* place = places_.Find(PlaceKey(items_[i].entry));
    if (!place) continue;
    // On the grid of the current sizes (places from other sizes snap to it).
    if (!Fits(QPoint(place->x, place->y))) continue;
    // With the default metrics and an area starting at (0, 0), a saved (10, 110) snaps to (8,
    // 108). If two places snap to one cell, the earlier item gets it and the other is placed in
    // the second pass.
    const QPoint position = NearestCell(QPoint(place->x, place->y));
    if (position.x() < 0 || Taken(taken, position)) continue;
    items_[i].position = position;
    taken.push_back(CellRect(position));
    placed[i] = true;
  }
  bool added = false;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (placed[i]) continue;
    items_[i].position = FirstFreeCell(taken);
    taken.push_back(CellRect(items_[i].position));
    // A place of its own for a new label; a label whose place is taken or out
    // of the window keeps that place for when it is free or fits again.
    if (!places_.Find(PlaceKey(items_[i].entry))) {
      places_.Set(PlaceKey(items_[i].entry), items_[i].position.x(), items_[i].position.y());
      added = true;
    }
  }
  // Written only when a label got its first place, so an ordinary resize or refresh does not touch
  // the file.
  if (added) places_.Save();
  changed_ = true;
}

QRect IconView::IconRect(QPoint position) const {
  const int size = metrics_.iconSize;
  return {position.x() + (metrics_.cellWidth - size) / 2, position.y() + kIconTop, size, size};
}

// As wide as the widest line plus 2 pixels, but no wider than the cell allows. It serves as the
// click area too, so a click beside a short label misses the item.
QRect IconView::LabelRect(const Item& item, QPoint position) const {
  const QFontMetrics metrics(font_);
  int width = 0;
  for (const QString& line : item.lines) width = std::max(width, metrics.horizontalAdvance(line));
  width = std::min(width + 2, metrics_.cellWidth - 2 * kLabelPadding);
  return {position.x() + (metrics_.cellWidth - width) / 2,
          position.y() + kIconTop + metrics_.iconSize + kLabelGap, width,
          lineHeight_ * static_cast<int>(item.lines.size())};
}

QRect IconView::ItemRect(const Item& item, QPoint position) const {
  return IconRect(position).united(LabelRect(item, position));
}

// While dragging, the offset is added for drawing alone. item.position stays at the old cell until
// Drop changes it, so a cancelled drag has nothing to undo.
QPoint IconView::ShownPosition(const Item& item) const {
  return mode_ == Mode::Dragging && item.selected ? item.position + dragDelta_ : item.position;
}

// Tests stored positions, not shown ones, so during a drag the dragged items are still found at
// their old cells. The gap between icon and label belongs to neither and does not hit.
int IconView::ItemAt(int x, int y) const {
  // The last drawn is on top.
  for (int i = static_cast<int>(items_.size()) - 1; i >= 0; --i) {
    const Item& item = items_[static_cast<size_t>(i)];
    if (IconRect(item.position).contains(x, y) || LabelRect(item, item.position).contains(x, y))
      return i;
  }
  return -1;
}

const IconView::Item* IconView::Find(const std::string& label) const {
  for (const Item& item : items_) {
    if (item.entry.label == label) return &item;
  }
  return nullptr;
}

void IconView::DrawItem(QPainter& p, const Item& item, QPoint position) const {
  const QRect icon = IconRect(position);
  const QRect label = LabelRect(item, position);
  if (item.selected) {
    p.setPen(QPen(kSelectionEdge, 1));
    p.setBrush(kSelectionFill);
    // Shifting by half a pixel centres the 1 pixel pen on whole pixels, which keeps the edge sharp
    // under antialiasing.
    p.drawRoundedRect(QRectF(icon.adjusted(-3, -3, 3, 3)).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.drawRoundedRect(QRectF(label.adjusted(-2, -1, 2, 1)).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  }
  p.drawImage(icon.topLeft(), images_->For(item.entry));
  // Compares addresses, so item has to be the element of items_ itself and not a copy.
  if (&item == EditedItem()) {
    DrawEditor(p, label);
    return;
  }
  const int textWidth = metrics_.cellWidth - 2 * kLabelPadding;
  const QPoint textTopLeft(position.x() + kLabelPadding, label.top());
  // The shadow image has a border of kShadowReach around its text. Moving it by 1 - 3 = -2 puts
  // the black text 1 pixel right of and below the white text drawn next.
  p.drawImage(textTopLeft + QPoint(1 - kShadowReach, 1 - kShadowReach), item.shadow);
  p.setPen(Qt::white);
  for (int i = 0; i < item.lines.size(); ++i) {
    p.drawText(QRect(textTopLeft.x(), textTopLeft.y() + i * lineHeight_, textWidth, lineHeight_),
               Qt::AlignHCenter | Qt::AlignTop, item.lines[i]);
  }
}

void IconView::Paint(IconBitmap& bitmap) {
  // The icon area starts empty: top at the bottom, right and bottom at the
  // window's left and top edges, and grows with every item that shows.
  IconArea area{0, height_, 0, 0};
  // QRect's right and bottom are the last pixels inside, so the limits are width_ - 1 and height_
  // - 1. Anything starting beyond the right or bottom edge is skipped.
  auto grow = [&](const QRect& drawn) {
    if (drawn.left() >= width_ || drawn.top() >= height_) return;
    area.top = std::min(area.top, std::max(drawn.top(), 0));
    area.right = std::max(area.right, std::min(drawn.right(), width_ - 1));
    area.bottom = std::max(area.bottom, std::min(drawn.bottom(), height_ - 1));
  };
  for (const Item& item : items_) {
    // The extra pixel on the right and bottom allows for the shadow being drawn 1 pixel down and
    // to the right.
    grow(
        ItemRect(item, ShownPosition(item)).adjusted(-kShadowReach, -kShadowReach, kShadowReach + 1, kShadowReach + 1));
  }
  const bool band = mode_ == Mode::Band && band_.isValid();
  if (band) grow(band_);
  area_ = area;
  changed_ = false;
  // The image reaches from the window's top-left corner as far as the area
  // does; with nothing to show it holds no pixels at all.
  if (area.top > area.bottom) {
    bitmap = IconBitmap{};
    return;
  }
  // The area's edges are inclusive, hence the + 1: a right edge of 103 and a bottom of 207 make an
  // image of 104 × 208.
  const int width = area.right + 1, height = area.bottom + 1;
  // Painted straight into the bitmap's own pixels (premultiplied blue,
  // green, red, alpha bytes, all zero: transparent), then converted there:
  // no second copy of the image.
  bitmap.width = width;
  bitmap.height = height;
  bitmap.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  // Gives memory back after a larger image. It may move the pixels, so it has to come before the
  // canvas takes their address.
  bitmap.pixels.shrink_to_fit();
  // The canvas borrows the buffer and does not own it, so bitmap.pixels must not be resized while
  // canvas is in use.
  QImage canvas(bitmap.pixels.data(), width, height, width * 4, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font_);
    // Items being dragged are drawn last, over the others.
    for (int pass = 0; pass < 2; ++pass) {
      for (const Item& item : items_) {
        const bool dragged = mode_ == Mode::Dragging && item.selected;
        if (dragged != (pass == 1)) continue;
        DrawItem(p, item, ShownPosition(item));
      }
    }
    if (band) {
      p.setPen(QPen(kBandEdge, 1));
      p.setBrush(kBandFill);
      p.drawRect(QRectF(band_).adjusted(0.5, 0.5, -0.5, -0.5));
    }
  }
  // Row by row into straight (not premultiplied) colour, by Qt's own
  // conversion, so a row needs only a row's copy.
  for (int y = 0; y < height; ++y) {
    // The row is converted into an image of its own, so writing to target does not disturb the
    // source pixels still to be read.
    uint8_t* target = bitmap.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    const QImage row =
        QImage(target, width, 1, width * 4, QImage::Format_ARGB32_Premultiplied).convertToFormat(QImage::Format_ARGB32);
    const auto* source = reinterpret_cast<const QRgb*>(row.constScanLine(0));
    for (int x = 0; x < width; ++x, target += 4) {
      const QRgb pixel = source[x];
      if (qAlpha(pixel) == 0) {
        target[0] = target[1] = target[2] = 1;  // the background colour, clear
        target[3] = 0;
      } else {
        target[0] = static_cast<uint8_t>(qBlue(pixel));
        target[1] = static_cast<uint8_t>(qGreen(pixel));
        target[2] = static_cast<uint8_t>(qRed(pixel));
        target[3] = static_cast<uint8_t>(qAlpha(pixel));
      }
    }
  }
}

// Replaces the whole selection and moves the focus, from which the arrow keys start and which
// StartRename prefers.
void IconView::SelectOnly(int index) {
  for (size_t i = 0; i < items_.size(); ++i) items_[i].selected = static_cast<int>(i) == index;
  focus_ = index;
  changed_ = true;
}

// Leaves focus_ alone, so the arrow keys go on from the last focused item.
void IconView::ClearSelection() {
  for (Item& item : items_) item.selected = false;
  changed_ = true;
}

void IconView::DrawEditor(QPainter& p, const QRect& label) const {
  const QFontMetrics metrics(font_);
  const QString& text = editor_.Text();
  const int textWidth = metrics.horizontalAdvance(text);
  // The box grows with the text from the label's full width to two cells: from 92 to 192 pixels
  // with the default metrics.
  const int width = std::clamp(textWidth + 2 * kEditorPadding + 2,
                               metrics_.cellWidth - 2 * kLabelPadding, 2 * metrics_.cellWidth);
  const QRect box(label.center().x() - width / 2, label.top(), width,
                  lineHeight_ + 2 * kEditorPadding);
  p.setPen(QPen(kSelectionEdge, 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
  // Text that does not fit scrolls so that the cursor stays in view.
  const int inner = box.width() - 2 * kEditorPadding;
  const int cursorX = metrics.horizontalAdvance(text.left(editor_.Cursor()));
  // With 188 pixels inside and the cursor at 200, the text shifts by 13 and the cursor lands on
  // 187, the last pixel in view. While the cursor fits there is no shift.
  const int shift = std::max(0, cursorX - inner + 1);
  const QPoint origin(box.left() + kEditorPadding - shift, box.top() + kEditorPadding);
  // The clip hides scrolled text outside the box. It has to be undone by restore, or the items
  // drawn afterwards would be clipped as well.
  p.save();
  p.setClipRect(box.adjusted(1, 1, -1, -1));
  if (editor_.SelectionLength() > 0) {
    const int from = metrics.horizontalAdvance(text.left(editor_.SelectionStart()));
    const int to =
        metrics.horizontalAdvance(text.left(editor_.SelectionStart() + editor_.SelectionLength()));
    p.fillRect(QRect(origin.x() + from, origin.y(), to - from, lineHeight_), kSelectionEdge);
  }
  p.setPen(Qt::black);
  p.drawText(QRect(origin, QSize(textWidth + 1, lineHeight_)), Qt::AlignLeft | Qt::AlignTop, text);
  p.fillRect(QRect(origin.x() + cursorX, origin.y(), 1, lineHeight_), Qt::black);
  p.restore();
}

// Null when no rename is under way. The pointer holds until items_ is next rebuilt.
const IconView::Item* IconView::EditedItem() const {
  return renaming_ >= 0 && renaming_ < static_cast<int>(items_.size())
             ? &items_[static_cast<size_t>(renaming_)]
             : nullptr;
}

void IconView::MousePress(int x, int y, MouseButton button, unsigned modifiers) {
  if (!visible_) return;
  // A click anywhere ends a rename under way, keeping the name typed.
  if (renaming_ >= 0) FinishRename(true);
  // Looked up after FinishRename, which may refresh and rebuild items_; an index taken earlier
  // could point at another item.
  const int hit = ItemAt(x, y);
  if (button == MouseButton::Right) {
    mode_ = Mode::None;
    // A right click prepares the selection for the context menu: on a selected item the whole
    // selection stays, on another item that one alone is chosen, and on empty desktop nothing is.
    if (hit < 0) {
      ClearSelection();
    } else if (!items_[static_cast<size_t>(hit)].selected) {
      SelectOnly(hit);
    }
    return;
  }
  if (button != MouseButton::Left) return;
  press_ = QPoint(x, y);
  pressItem_ = hit;
  selectOnRelease_ = false;
  dragDelta_ = QPoint();
  if (hit >= 0) {
    Item& item = items_[static_cast<size_t>(hit)];
    if (modifiers & kControl) {
      item.selected = !item.selected;
    } else if (!item.selected) {
      SelectOnly(hit);
    } else {
      // Pressing on an item already selected changes nothing yet, as it may begin a drag of the
      // whole selection. If no drag follows, MouseRelease narrows the selection to this item.
      selectOnRelease_ = true;
    }
    focus_ = hit;
    mode_ = Mode::PressOnItem;
  } else {
    // Control or Shift keeps the present selection, which bandBase_ then records so that the band
    // adds to it.
    if (!(modifiers & (kControl | kShift))) ClearSelection();
    bandBase_.clear();
    for (const Item& item : items_) bandBase_.push_back(item.selected);
    band_ = QRect();
    mode_ = Mode::Band;
  }
  changed_ = true;
}

void IconView::MouseMove(int x, int y, unsigned) {
  if (!visible_) return;
  const QPoint at(x, y);
  // The distance is across plus down, so 2 pixels right and 2 down already start a drag. An item
  // just deselected with Control does not drag. pressItem_ is still a valid index here, because
  // ReadItems resets mode_ whenever it replaces the items.
  if (mode_ == Mode::PressOnItem && (at - press_).manhattanLength() >= kDragThreshold &&
      items_[static_cast<size_t>(pressItem_)].selected) {
    mode_ = Mode::Dragging;
  }
  if (mode_ == Mode::Dragging) {
    dragDelta_ = at - press_;
    changed_ = true;
  } else if (mode_ == Mode::Band) {
    // normalized() allows the band to be drawn up or to the left of the press.
    band_ = QRect(press_, at).normalized();
    for (size_t i = 0; i < items_.size(); ++i) {
      const bool inside = ItemRect(items_[i], items_[i].position).intersects(band_);
      // Worked out anew from the state at the press, so an item the band leaves again loses its
      // selection unless it had it before. bandBase_ runs parallel to items_.
      items_[i].selected = bandBase_[i] || inside;
    }
    changed_ = true;
  }
}

void IconView::MouseRelease(int x, int y, MouseButton button, unsigned) {
  if (!visible_ || button != MouseButton::Left) return;
  const int target = ItemAt(x, y);
  // The trash icon must not be part of the selection, or dragging it a little would count as a
  // drop onto itself.
  if (mode_ == Mode::Dragging && target >= 0 && !items_[static_cast<size_t>(target)].selected &&
      items_[static_cast<size_t>(target)].entry.kind == DesktopItemKind::Trash) {
    // Files dropped onto the trash icon go to the trash; the desktop's own icons stay where they were.
    mode_ = Mode::None;
    MoveSelectionToTrash();
    Refresh();
  } else if (mode_ == Mode::Dragging) {
    // Uses the release point rather than the last dragDelta_, so a final movement without a move
    // event still counts.
    Drop(QPoint(x, y) - press_);
  } else if (mode_ == Mode::PressOnItem && selectOnRelease_) {
    SelectOnly(pressItem_);
  }
  mode_ = Mode::None;
  band_ = QRect();
  changed_ = true;
}

void IconView::MouseDoubleClick(int x, int y, MouseButton button, unsigned) {
  if (!visible_ || button != MouseButton::Left) return;
  if (renaming_ >= 0) FinishRename(true);
  mode_ = Mode::None;
  const int hit = ItemAt(x, y);
  if (hit < 0) return;
  SelectOnly(hit);
  Open(items_[static_cast<size_t>(hit)]);
}

// Hands a drag over to the caller when it is to leave the view. An empty result means there is no
// drag or no file in it, and an ongoing drag stays as it was. Otherwise the view's own drag ends
// here, and the items show at their old cells again.
IconView::DragOut IconView::TakeDragOut() {
  DragOut out;
  if (mode_ != Mode::Dragging) return out;
  // Only files leave the desktop; the desktop's own icons stay in the view's drag.
  out.paths = SelectedPaths();
  if (out.paths.empty()) return out;
  if (pressItem_ >= 0 && pressItem_ < static_cast<int>(items_.size())) {
    if (!images_) images_ = std::make_unique<IconImages>(metrics_.iconSize);
    // The picture is that of the item under the pointer at the press, even when several are
    // dragged.
    out.icon = images_->For(items_[static_cast<size_t>(pressItem_)].entry);
  }
  mode_ = Mode::None;
  dragDelta_ = QPoint();
  changed_ = true;
  return out;
}

// Moves the selected items by delta, each to the free cell nearest its target. With the default
// grid, an item at (8, 8) moved by (100, 90) aims at (108, 98) and lands on (104, 108).
void IconView::Drop(QPoint delta) {
  std::vector<QRect> taken;
  for (const Item& item : items_) {
    // The selected items' old cells are left out, so a moved group may land on cells it occupied
    // itself. Cells it takes are added one by one, which keeps its items from sharing one.
    if (!item.selected) taken.push_back(CellRect(item.position));
  }
  for (Item& item : items_) {
    if (!item.selected) continue;
    const QPoint wanted = item.position + delta;
    QPoint cell = NearestCell(wanted);
    if (cell.x() < 0 || Taken(taken, cell)) cell = NearestFreeCell(wanted, taken);
    if (cell.x() < 0) cell = item.position;  // every cell is taken: it stays
    item.position = cell;
    taken.push_back(CellRect(cell));
    places_.Set(PlaceKey(item.entry), cell.x(), cell.y());
  }
  places_.Save();
}

// Refills the grid from the first cell and overwrites every item's saved place. It sorts pointers,
// so items_ keeps its order and focus_ its meaning.
void IconView::SortByName() {
  std::vector<Item*> order;
  for (Item& item : items_) order.push_back(&item);
  // The desktop's own icons stay first, in their order; the folder's items follow by name.
  std::stable_sort(order.begin(), order.end(), [](const Item* a, const Item* b) {
    // Two of the desktop's own icons compare as equal, and the stable sort then keeps their order.
    if (IsOwnIcon(a->entry) || IsOwnIcon(b->entry)) return IsOwnIcon(a->entry) && !IsOwnIcon(b->entry);
    return NameOrder(a->entry.label, b->entry.label);
  });
  std::vector<QRect> taken;
  for (Item* item : order) {
    item->position = FirstFreeCell(taken);
    taken.push_back(CellRect(item->position));
    places_.Set(PlaceKey(item->entry), item->position.x(), item->position.y());
  }
  places_.Save();
  changed_ = true;
}

// Moves to the item with the lowest score in the key's direction and selects it alone. Without a
// valid focus the first item is chosen; with nothing in that direction the selection stays.
void IconView::MoveSelection(ViewKey key) {
  if (items_.empty()) return;
  if (focus_ < 0 || focus_ >= static_cast<int>(items_.size())) {
    SelectOnly(0);
    return;
  }
  const QPoint from = items_[static_cast<size_t>(focus_)].position;
  int best = -1;
  long bestScore = LONG_MAX;
  for (size_t i = 0; i < items_.size(); ++i) {
    const QPoint d = items_[i].position - from;
    int along = 0, across = 0;
    switch (key) {
      case ViewKey::Left:
        along = -d.x(), across = d.y();
        break;
      case ViewKey::Right:
        along = d.x(), across = d.y();
        break;
      case ViewKey::Up:
        along = -d.y(), across = d.x();
        break;
      default:
        along = d.y(), across = d.x();
        break;
    }
    // Skips items behind or level with the focused one, and the focused item itself, whose
    // distance is 0.
    if (along <= 0) continue;
    // Sideways distance counts double. Going right, an item 192 pixels straight ahead scores 192
    // and beats one 96 ahead but 100 lower, which scores 96 + 200 = 296.
    const long score = long{along} + 2L * std::abs(across);
    if (score < bestScore) best = static_cast<int>(i), bestScore = score;
  }
  if (best >= 0) SelectOnly(best);
}

void IconView::KeyPress(ViewKey key, unsigned modifiers) {
  if (!visible_) return;
  // During a rename all keys go to the editor, so Delete removes a character and not the selected
  // files.
  if (renaming_ >= 0) {
    EditKey(key, modifiers);
    return;
  }
  switch (key) {
    case ViewKey::Enter:
      Trigger(IconCommand::Open);
      break;
    case ViewKey::Escape:
      ClearSelection();
      break;
    case ViewKey::SelectAll:
      for (Item& item : items_) item.selected = true;
      changed_ = true;
      break;
    case ViewKey::Rename:
      Trigger(IconCommand::Rename);
      break;
    case ViewKey::Delete:
      Trigger(IconCommand::MoveToTrash);
      break;
    case ViewKey::Cut:
      Trigger(IconCommand::Cut);
      break;
    case ViewKey::Copy:
      Trigger(IconCommand::Copy);
      break;
    case ViewKey::Paste:
      Trigger(IconCommand::Paste);
      break;
    case ViewKey::Left:
    case ViewKey::Right:
    case ViewKey::Up:
    case ViewKey::Down:
      MoveSelection(key);
      break;
    default:
      break;
  }
}

// Answers whether the key was used. Enter keeps the typed name and Escape drops it; in the Enter
// case the answer is instead whether the rename succeeded.
bool IconView::EditKey(ViewKey key, unsigned modifiers) {
  const bool extend = (modifiers & kShift) != 0;
  switch (key) {
    case ViewKey::Enter:
      return FinishRename(true);
    case ViewKey::Escape:
      return FinishRename(false);
    case ViewKey::Left:
      editor_.Left(extend);
      break;
    case ViewKey::Right:
      editor_.Right(extend);
      break;
    case ViewKey::Home:
      editor_.Home(extend);
      break;
    case ViewKey::End:
      editor_.End(extend);
      break;
    case ViewKey::Backspace:
      editor_.Backspace();
      break;
    case ViewKey::Delete:
      editor_.Delete();
      break;
    case ViewKey::SelectAll:
      editor_.SelectAll();
      break;
    default:
      return false;
  }
  changed_ = true;
  return true;
}

void IconView::TextInput(const std::string& text) {
  if (!visible_ || renaming_ < 0) return;
  editor_.Type(QString::fromStdString(text));
  changed_ = true;
}

// Builds the menu from the selection at the time of the call: for the empty desktop, for the
// desktop's own icons, or for files. The flags after a command are check mark, separator before,
// and enabled, in that order.
std::vector<IconMenuEntry> IconView::ContextMenu() const {
  const bool any =
      std::any_of(items_.begin(), items_.end(), [](const Item& item) { return item.selected; });
  if (!any) {
    return {{IconCommand::NewFolder},
            {IconCommand::Paste},
            {IconCommand::SortByName, false, true},
            {IconCommand::ShowHiddenFiles, showHidden_},
            {IconCommand::ShowInFileManager, false, true},
            {IconCommand::Settings}};
  }
  std::vector<IconMenuEntry> entries{{IconCommand::Open}};
  // The desktop's own icons offer what fits them, and only when one is chosen alone.
  const bool own = std::any_of(items_.begin(), items_.end(),
                               [](const Item& item) { return item.selected && IsOwnIcon(item.entry); });
  if (own) {
    const Item* single = SingleSelected();
    // Own icons chosen together, or mixed with files, get Open and nothing else.
    if (!single) return entries;
    if (single->entry.kind == DesktopItemKind::Trash) {
      entries.push_back({IconCommand::EmptyTrash, false, true, own_.TrashItems() > 0});
    } else if (single->entry.kind == DesktopItemKind::Volume) {
      // Unmount leaves the drive there; eject also lets go of it (a stick, a disc).
      const RemovableMount* mount = own_.Mount(single->entry.fileName);
      if (mount && mount->canUnmount) entries.push_back({IconCommand::Unmount, false, true});
      // Eject draws the separator itself only when Unmount is not there to do so.
      if (mount && mount->canEject) entries.push_back({IconCommand::Eject, false, !mount->canUnmount});
    } else if (single->entry.kind == DesktopItemKind::Home) {
      entries.push_back({IconCommand::Properties, false, true});
    }
    return entries;
  }
  const bool untrusted = std::any_of(items_.begin(), items_.end(), [](const Item& item) {
    return item.selected && item.entry.launcher && !IsTrustedLauncher(item.entry.path);
  });
  if (untrusted) entries.push_back({IconCommand::TrustLauncher});
  entries.push_back({IconCommand::Cut, false, true});
  entries.push_back({IconCommand::Copy});
  const int selected = static_cast<int>(
      std::count_if(items_.begin(), items_.end(), [](const Item& item) { return item.selected; }));
  if (selected == 1) entries.push_back({IconCommand::Rename});
  entries.push_back({IconCommand::MoveToTrash});
  entries.push_back({IconCommand::Properties, false, true});
  return entries;
}

// Runs a command on the current selection and answers whether it succeeded. A rename under way is
// finished first, since it may rebuild the items the command works on.
bool IconView::Trigger(IconCommand command) {
  if (renaming_ >= 0) FinishRename(true);
  switch (command) {
    case IconCommand::Open: {
      bool ok = true;
      for (const Item& item : items_) {
        // Open stands left of the && so that the remaining items are still opened after one has
        // failed.
        if (item.selected) ok = Open(item) && ok;
      }
      return ok;
    }
    case IconCommand::TrustLauncher: {
      bool ok = true;
      for (const auto& path : SelectedPaths()) {
        const Item* item = nullptr;
        for (const Item& candidate : items_) {
          if (candidate.entry.path == path) item = &candidate;
        }
        if (item && item->entry.launcher && !IsTrustedLauncher(path)) ok = TrustAndOpen(path) && ok;
      }
      return ok;
    }
    case IconCommand::Cut:
      return CopyToClipboard(true);
    case IconCommand::Copy:
      return CopyToClipboard(false);
    case IconCommand::Paste:
      return Paste();
    case IconCommand::Rename:
      StartRename();
      return true;
    case IconCommand::MoveToTrash:
      return MoveSelectionToTrash();
    case IconCommand::Properties:
      return ShowProperties();
    case IconCommand::EmptyTrash:
      return EmptyTheTrash();
    case IconCommand::Eject:
      return ReleaseVolume(true);
    case IconCommand::Unmount:
      return ReleaseVolume(false);
    case IconCommand::NewFolder:
      return NewFolder();
    case IconCommand::SortByName:
      SortByName();
      return true;
    case IconCommand::ShowHiddenFiles:
      SetShowHidden(!showHidden_);
      return true;
    case IconCommand::ShowInFileManager:
      return Start(ShowInFileManager(folder_, opener_));
    case IconCommand::Settings:
      return true;  // the application's own
  }
  return false;
}

// Leaves out the desktop's own icons, so cutting, copying, trashing and dragging out cannot touch
// them.
std::vector<std::filesystem::path> IconView::SelectedPaths() const {
  std::vector<std::filesystem::path> paths;
  for (const Item& item : items_) {
    if (item.selected && !IsOwnIcon(item.entry)) paths.push_back(item.entry.path);
  }
  return paths;
}

// Null both when nothing is selected and when more than one item is.
const IconView::Item* IconView::SingleSelected() const {
  const Item* single = nullptr;
  for (const Item& item : items_) {
    if (!item.selected) continue;
    if (single) return nullptr;
    single = &item;
  }
  return single;
}

bool IconView::EmptyTheTrash() {
  const std::string error = EmptyTrash();
  // The icon shows the emptied trash at once, before the trash's watch reports it.
  own_.RecountTrash();
  Refresh();
  Fail(error);
  return error.empty();
}

// A true answer means that nothing failed so far, not that the volume is released: the outcome
// arrives later through the callback.
bool IconView::ReleaseVolume(bool eject) {
  const Item* single = SingleSelected();
  if (!single || single->entry.kind != DesktopItemKind::Volume) return true;
  // The icon goes when the volume monitor reports the mount gone.
  std::weak_ptr<std::string> late = lateErrors_;
  // The callback can run after this view is gone, so it holds a weak pointer to the error text and
  // drops the message when that no longer exists.
  own_.Release(single->entry.fileName, eject, [late](std::string error) {
    if (auto errors = late.lock(); errors && !error.empty()) *errors += (errors->empty() ? "" : "\n") + error;
  });
  return true;
}

// Does nothing for an empty error, so callers can pass on any result unchecked. Several errors are
// joined, one to a line.
void IconView::Fail(const std::string& error) {
  if (error.empty()) return;
  lastError_ += (lastError_.empty() ? "" : "\n") + error;
}

// Adds the errors that callbacks left behind, then hands everything out once and leaves both
// stores empty.
std::string IconView::TakeError() {
  Fail(std::exchange(*lateErrors_, {}));
  return std::exchange(lastError_, {});
}

bool IconView::CopyToClipboard(bool cut) {
  const auto paths = SelectedPaths();
  // With no file selected the clipboard keeps what it holds.
  if (paths.empty()) return true;
  // The clipboard takes ownership of the data, hence release().
  QGuiApplication::clipboard()->setMimeData(MakeClipboardData({paths, cut}).release());
  return true;
}

// Does not refresh the view itself; the pasted files appear when the folder's watch reports them
// to the next Refresh.
bool IconView::Paste() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const auto files = ReadClipboardData(clipboard->mimeData());
  if (!files) {
    Fail("there are no files on the clipboard to paste");
    return false;
  }
  const std::string error = BringInto(folder_, files->paths, files->cut);
  // Cut files are pasted once; afterwards the clipboard no longer offers them.
  if (files->cut) clipboard->clear();
  Fail(error);
  return error.empty();
}

// Brings files dropped at (x, y) into the folder and reserves cells for them near that point. The
// places are saved before Refresh, so that its Layout finds them instead of using the first free
// cells.
bool IconView::BringIn(const std::vector<std::filesystem::path>& sources, bool move, int x, int y) {
  std::vector<std::string> names;
  const std::string error = BringInto(folder_, sources, move, &names);
  if (move) {
    // Items of the folder itself stay where they are on disk; only their cells change.
    std::error_code ec;
    const auto here = std::filesystem::weakly_canonical(folder_, ec);
    for (const auto& source : sources) {
      // Both sides are made canonical so that a relative path or a symbolic link still compares
      // equal to the folder. The source must still exist under its name, which leaves out items
      // that were moved in from elsewhere.
      if (std::filesystem::weakly_canonical(source, ec).parent_path() == here && std::filesystem::exists(source, ec)) {
        names.push_back(source.filename().string());
      }
    }
  }
  // The cell under the pointer first, then the free cells nearest to it.
  const QPoint wanted = QPoint(x, y) - QPoint(metrics_.cellWidth / 2, metrics_.cellHeight / 2);
  // Items that are being placed do not count as taken, so one dropped near its old cell may return
  // to it.
  std::vector<QRect> taken;
  for (const Item& item : items_) {
    if (std::find(names.begin(), names.end(), item.entry.fileName) == names.end()) {
      taken.push_back(CellRect(item.position));
    }
  }
  for (const std::string& name : names) {
    const auto entry = ReadDesktopItem(folder_, name, locale_);
    const QPoint cell = NearestFreeCell(wanted, taken);
    if (!entry || cell.x() < 0) continue;  // no free cell: the next listing places it
    // Stored under the label, which for a launcher can differ from the file name.
    places_.Set(entry->label, cell.x(), cell.y());
    taken.push_back(CellRect(cell));
  }
  places_.Save();
  // When the files were in the folder already, nothing on disk changes and Refresh may answer
  // false; Layout then applies the new cells.
  if (!Refresh()) Layout();
  Fail(error);
  return error.empty();
}

// Tries every selected file even after a failure and reports each error. The icons go with the
// next Refresh.
bool IconView::MoveSelectionToTrash() {
  bool ok = true;
  for (const auto& path : SelectedPaths()) {
    const std::string error = MoveToTrash(path);
    Fail(error);
    ok = ok && error.empty();
  }
  return ok;
}

bool IconView::NewFolder() {
  std::string made;
  const std::string error = MakeNewFolder(folder_, newFolderName_, &made);
  Fail(error);
  // The refresh below must come first: the new folder has to be in items_ before it can be
  // selected and renamed.
  if (!error.empty()) return false;
  // The new folder is selected and named at once, as desktops do.
  Refresh();
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].entry.fileName == made) {
      SelectOnly(static_cast<int>(i));
      StartRename();
    }
  }
  return true;
}

bool IconView::ShowProperties() {
  auto paths = SelectedPaths();
  // SelectedPaths leaves out own icons, so the home icon's path is put in by hand when it is
  // selected alone.
  if (const Item* single = SingleSelected(); single && single->entry.kind == DesktopItemKind::Home) {
    paths = {single->entry.path};
  }
  if (paths.empty()) return true;
  std::weak_ptr<std::string> late = lateErrors_;
  // Reports errors later, through the same weakly held text as ReleaseVolume.
  ShowItemProperties(paths, [late](std::string error) {
    if (auto errors = late.lock()) *errors += (errors->empty() ? "" : "\n") + error;
  });
  return true;
}

// Renames one item: the focused one if it is selected, otherwise the first selected. With nothing
// suitable it does nothing.
void IconView::StartRename() {
  int chosen = focus_ >= 0 && focus_ < static_cast<int>(items_.size()) &&
                       items_[static_cast<size_t>(focus_)].selected
                   ? focus_
                   : -1;
  for (size_t i = 0; chosen < 0 && i < items_.size(); ++i) {
    if (items_[i].selected) chosen = static_cast<int>(i);
  }
  // The desktop's own icons keep their names.
  if (chosen < 0 || IsOwnIcon(items_[static_cast<size_t>(chosen)].entry)) return;
  SelectOnly(chosen);
  renaming_ = chosen;
  // The editor starts with the file name, not the label, because the file is what gets renamed.
  editor_ = LabelEditor(QString::fromStdString(items_[static_cast<size_t>(chosen)].entry.fileName));
  changed_ = true;
}

bool IconView::FinishRename(bool keep) {
  // Cleared before anything else, or the Refresh below would carry the rename over to the new
  // items and leave it open.
  const int index = std::exchange(renaming_, -1);
  changed_ = true;
  if (!keep || index < 0 || index >= static_cast<int>(items_.size())) return true;
  Item& item = items_[static_cast<size_t>(index)];
  const std::string to = editor_.Text().toStdString();
  if (to == item.entry.fileName) return true;
  const std::string error = RenameItem(folder_, item.entry.fileName, to);
  Fail(error);
  // After a failure the editor is closed and the item keeps its old name.
  if (!error.empty()) return false;
  // The item keeps its cell under its new name, and stays selected.
  if (!item.entry.launcher) places_.Set(to, item.position.x(), item.position.y());
  places_.Save();
  // ReadItems matches by file name, so the item needs its new name now to keep selection and
  // focus. The reference must not be used after Refresh, which replaces items_.
  item.entry.fileName = to;
  Refresh();
  return true;
}

// Marks the launcher as trusted and then opens it. It is looked up by path, because the folder may
// have changed since the question was put to the user.
bool IconView::TrustAndOpen(const std::filesystem::path& launcher) {
  for (const Item& item : items_) {
    if (item.entry.path != launcher) continue;
    const std::string error = TrustLauncher(launcher);
    Fail(error);
    return error.empty() && Open(item);
  }
  Fail("\"" + launcher.filename().string() + "\" is no longer on the desktop");
  return false;
}

bool IconView::Open(const Item& item) {
  // The desktop's own icons open their folder, or the trash's address, with the default application.
  if (IsOwnIcon(item.entry)) {
    // An own icon without a path passes its fileName as the address to open.
    const std::string target = item.entry.path.empty() ? item.entry.fileName : item.entry.path.string();
    return Start(Launch{opener_.openCommand, {target}, {}});
  }
  // An untrusted launcher is not an error: the user is asked whether to trust it.
  if (item.entry.launcher && !IsTrustedLauncher(item.entry.path)) {
    // Answers false without recording an error; the path kept here is what the user is to be asked
    // about.
    trustRequest_ = item.entry.path;
    return false;
  }
  std::string error;
  const auto launch = LaunchFor(item.entry, opener_, &error);
  if (!launch) {
    Fail(error);
    return false;
  }
  return Start(*launch);
}

bool IconView::Start(const Launch& launch) {
  // Without a start function the view reports an error instead of calling an empty one, which
  // would throw.
  const std::string error = opener_.start ? opener_.start(launch) : "nothing can be started";
  Fail(error);
  return error.empty();
}

}  // namespace gd
