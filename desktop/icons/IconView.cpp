#include "desktop/icons/IconView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <optional>

namespace gd {
namespace {

constexpr int kIconTop = 4;        // icon below the cell's top
constexpr int kLabelGap = 4;       // label below the icon
constexpr int kLabelPadding = 2;   // label inside the cell's sides
constexpr int kShadowReach = 3;    // how far a label's shadow spreads
constexpr int kMaxLines = 2;
constexpr int kDragThreshold = 4;  // pixels the pointer moves before a press becomes a drag

const QColor kSelectionFill(90, 140, 220, 120);
const QColor kSelectionEdge(150, 190, 255, 190);
const QColor kBandFill(110, 160, 235, 70);
const QColor kBandEdge(160, 200, 255, 210);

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
    if (lines.size() == kMaxLines - 1) {
      const QString rest = text.mid(line.textStart());
      lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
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
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i) {
      p.drawText(QRect(pad, pad + i * lineHeight, width, lineHeight), Qt::AlignHCenter | Qt::AlignTop, lines[i]);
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
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = qRgba(0, 0, 0, alpha[static_cast<size_t>(y) * w + x] * 3 / 4);
  }
  return image;
}

std::filesystem::path Absolute(const std::filesystem::path& folder) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(folder, ec);
  return ec ? folder : absolute;
}

int SquaredDistance(QPoint a, QPoint b) {
  const QPoint d = a - b;
  return d.x() * d.x() + d.y() * d.y();
}

bool Taken(const std::vector<QRect>& taken, QPoint position) {
  const QRect cell(position, QSize(IconView::kCellWidth, IconView::kCellHeight));
  return std::any_of(taken.begin(), taken.end(), [&](const QRect& r) { return r.intersects(cell); });
}

}  // namespace

IconView::IconView(std::filesystem::path folder, std::filesystem::path placesFile, Opener opener)
    : folder_(Absolute(folder)),
      places_(std::move(placesFile)),
      opener_(std::move(opener)),
      locale_(SessionLocale()),
      images_(kIconSize) {
  font_.setPixelSize(13);
  lineHeight_ = QFontMetrics(font_).height();
  places_.Load();
}

void IconView::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  mode_ = Mode::None;
  Layout();
}

bool IconView::Refresh() {
  std::vector<std::string> names = ListDesktopNames(folder_);
  if (read_ && names == names_) return false;
  read_ = true;
  // One name gone and one come in the same tick is a rename: the item keeps
  // its place under its new label.
  std::vector<std::string> gone, come;
  std::set_difference(names_.begin(), names_.end(), names.begin(), names.end(), std::back_inserter(gone), NameOrder);
  std::set_difference(names.begin(), names.end(), names_.begin(), names_.end(), std::back_inserter(come), NameOrder);
  std::optional<QPoint> renamedFrom;
  if (gone.size() == 1 && come.size() == 1) {
    for (const Item& item : items_) {
      if (item.entry.fileName == gone.front()) renamedFrom = item.position;
    }
  }
  names_ = std::move(names);
  ReadItems(names_);
  if (renamedFrom) {
    for (const Item& item : items_) {
      if (item.entry.fileName == come.front() && !places_.Find(item.entry.label)) {
        places_.Set(item.entry.label, renamedFrom->x(), renamedFrom->y());
        places_.Save();
      }
    }
  }
  Layout();
  return true;
}

void IconView::SetVisible(bool visible) {
  visible_ = visible;
  mode_ = Mode::None;
  band_ = QRect();
}

void IconView::ReadItems(const std::vector<std::string>& names) {
  // The selection and focus follow their items through a rebuild.
  std::vector<std::string> selected;
  for (const Item& item : items_) {
    if (item.selected) selected.push_back(item.entry.fileName);
  }
  const std::string focused = focus_ >= 0 && focus_ < static_cast<int>(items_.size()) ? items_[focus_].entry.fileName
                                                                                       : std::string();
  items_.clear();
  focus_ = -1;
  mode_ = Mode::None;
  for (const std::string& name : names) {
    auto entry = ReadDesktopItem(folder_, name, locale_);
    if (!entry) continue;
    Item item;
    item.lines = LabelLines(QString::fromStdString(entry->label), font_, kCellWidth - 2 * kLabelPadding);
    item.shadow = Shadow(item.lines, font_, kCellWidth - 2 * kLabelPadding, lineHeight_);
    item.selected = std::find(selected.begin(), selected.end(), entry->fileName) != selected.end();
    if (entry->fileName == focused) focus_ = static_cast<int>(items_.size());
    item.entry = std::move(*entry);
    items_.push_back(std::move(item));
  }
  changed_ = true;
}

int IconView::Columns() const { return std::max(1, (width_ - kMargin) / kCellWidth); }
int IconView::Rows() const { return std::max(1, (height_ - kMargin) / kCellHeight); }
QPoint IconView::Cell(int column, int row) const { return {kMargin + column * kCellWidth, kMargin + row * kCellHeight}; }

bool IconView::Fits(QPoint position) const {
  return position.x() >= 0 && position.y() >= 0 && position.x() + kCellWidth <= width_ &&
         position.y() + kCellHeight <= height_;
}

QPoint IconView::FirstFreeCell(const std::vector<QRect>& taken) const {
  // Down each column, then the next; past the window's right edge when it is full.
  for (int column = 0;; ++column) {
    for (int row = 0; row < Rows(); ++row) {
      if (!Taken(taken, Cell(column, row))) return Cell(column, row);
    }
  }
}

QPoint IconView::NearestFreeCell(QPoint wanted, const std::vector<QRect>& taken) const {
  QPoint best(-1, -1);
  int bestDistance = INT_MAX;
  for (int column = 0; column < Columns(); ++column) {
    for (int row = 0; row < Rows(); ++row) {
      const QPoint cell = Cell(column, row);
      const int distance = SquaredDistance(cell, wanted);
      if (distance < bestDistance && !Taken(taken, cell)) best = cell, bestDistance = distance;
    }
  }
  return best;
}

void IconView::Layout() {
  std::vector<QRect> taken;
  std::vector<bool> placed(items_.size(), false);
  for (size_t i = 0; i < items_.size(); ++i) {
    const IconPlace* place = places_.Find(items_[i].entry.label);
    if (!place) continue;
    const QPoint position(place->x, place->y);
    if (!Fits(position) || Taken(taken, position)) continue;
    items_[i].position = position;
    taken.emplace_back(position, QSize(kCellWidth, kCellHeight));
    placed[i] = true;
  }
  bool added = false;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (placed[i]) continue;
    items_[i].position = FirstFreeCell(taken);
    taken.emplace_back(items_[i].position, QSize(kCellWidth, kCellHeight));
    // A place of its own for a new label; a label whose place is taken or out
    // of the window keeps that place for when it is free or fits again.
    if (!places_.Find(items_[i].entry.label)) {
      places_.Set(items_[i].entry.label, items_[i].position.x(), items_[i].position.y());
      added = true;
    }
  }
  if (added) places_.Save();
  changed_ = true;
}

QRect IconView::IconRect(QPoint position) const {
  return {position.x() + (kCellWidth - kIconSize) / 2, position.y() + kIconTop, kIconSize, kIconSize};
}

QRect IconView::LabelRect(const Item& item, QPoint position) const {
  const QFontMetrics metrics(font_);
  int width = 0;
  for (const QString& line : item.lines) width = std::max(width, metrics.horizontalAdvance(line));
  width = std::min(width + 2, kCellWidth - 2 * kLabelPadding);
  return {position.x() + (kCellWidth - width) / 2, position.y() + kIconTop + kIconSize + kLabelGap, width,
          lineHeight_ * static_cast<int>(item.lines.size())};
}

QRect IconView::ItemRect(const Item& item, QPoint position) const {
  return IconRect(position).united(LabelRect(item, position));
}

QPoint IconView::ShownPosition(const Item& item) const {
  return mode_ == Mode::Dragging && item.selected ? item.position + dragDelta_ : item.position;
}

int IconView::ItemAt(int x, int y) const {
  // The last drawn is on top.
  for (int i = static_cast<int>(items_.size()) - 1; i >= 0; --i) {
    const Item& item = items_[static_cast<size_t>(i)];
    if (IconRect(item.position).contains(x, y) || LabelRect(item, item.position).contains(x, y)) return i;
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
    p.drawRoundedRect(QRectF(icon.adjusted(-3, -3, 3, 3)).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.drawRoundedRect(QRectF(label.adjusted(-2, -1, 2, 1)).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  }
  p.drawImage(icon.topLeft(), images_.For(item.entry));
  const int textWidth = kCellWidth - 2 * kLabelPadding;
  const QPoint textTopLeft(position.x() + kLabelPadding, label.top());
  p.drawImage(textTopLeft + QPoint(1 - kShadowReach, 1 - kShadowReach), item.shadow);
  p.setPen(Qt::white);
  for (int i = 0; i < item.lines.size(); ++i) {
    p.drawText(QRect(textTopLeft.x(), textTopLeft.y() + i * lineHeight_, textWidth, lineHeight_),
               Qt::AlignHCenter | Qt::AlignTop, item.lines[i]);
  }
}

void IconView::Paint(IconBitmap& bitmap) {
  QImage canvas(std::max(width_, 1), std::max(height_, 1), QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  // The icon area starts empty: top at the bottom, right and bottom at the
  // window's left and top edges, and grows with every item that shows.
  IconArea area{0, height_, 0, 0};
  auto grow = [&](const QRect& drawn) {
    if (drawn.left() >= width_ || drawn.top() >= height_) return;
    area.top = std::min(area.top, std::max(drawn.top(), 0));
    area.right = std::max(area.right, std::min(drawn.right(), width_ - 1));
    area.bottom = std::max(area.bottom, std::min(drawn.bottom(), height_ - 1));
  };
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
        const QPoint position = ShownPosition(item);
        DrawItem(p, item, position);
        grow(ItemRect(item, position).adjusted(-kShadowReach, -kShadowReach, kShadowReach + 1, kShadowReach + 1));
      }
    }
    if (mode_ == Mode::Band && band_.isValid()) {
      p.setPen(QPen(kBandEdge, 1));
      p.setBrush(kBandFill);
      p.drawRect(QRectF(band_).adjusted(0.5, 0.5, -0.5, -0.5));
      grow(band_);
    }
  }
  const QImage straight = canvas.convertToFormat(QImage::Format_ARGB32);
  bitmap.width = width_;
  bitmap.height = height_;
  bitmap.pixels.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
  for (int y = 0; y < height_; ++y) {
    const auto* source = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
    uint8_t* target = bitmap.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width_) * 4;
    for (int x = 0; x < width_; ++x, target += 4) {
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
  area_ = area;
  changed_ = false;
}

void IconView::SelectOnly(int index) {
  for (size_t i = 0; i < items_.size(); ++i) items_[i].selected = static_cast<int>(i) == index;
  focus_ = index;
  changed_ = true;
}

void IconView::ClearSelection() {
  for (Item& item : items_) item.selected = false;
  changed_ = true;
}

void IconView::MousePress(int x, int y, MouseButton button, unsigned modifiers) {
  if (!visible_) return;
  const int hit = ItemAt(x, y);
  if (button == MouseButton::Right) {
    mode_ = Mode::None;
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
      selectOnRelease_ = true;
    }
    focus_ = hit;
    mode_ = Mode::PressOnItem;
  } else {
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
  if (mode_ == Mode::PressOnItem && (at - press_).manhattanLength() >= kDragThreshold &&
      items_[static_cast<size_t>(pressItem_)].selected) {
    mode_ = Mode::Dragging;
  }
  if (mode_ == Mode::Dragging) {
    dragDelta_ = at - press_;
    changed_ = true;
  } else if (mode_ == Mode::Band) {
    band_ = QRect(press_, at).normalized();
    for (size_t i = 0; i < items_.size(); ++i) {
      const bool inside = ItemRect(items_[i], items_[i].position).intersects(band_);
      items_[i].selected = bandBase_[i] || inside;
    }
    changed_ = true;
  }
}

void IconView::MouseRelease(int x, int y, MouseButton button, unsigned) {
  if (!visible_ || button != MouseButton::Left) return;
  if (mode_ == Mode::Dragging) {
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
  mode_ = Mode::None;
  const int hit = ItemAt(x, y);
  if (hit < 0) return;
  SelectOnly(hit);
  Open(items_[static_cast<size_t>(hit)]);
}

void IconView::Drop(QPoint delta) {
  std::vector<QRect> taken;
  for (const Item& item : items_) {
    if (!item.selected) taken.emplace_back(item.position, QSize(kCellWidth, kCellHeight));
  }
  for (Item& item : items_) {
    if (!item.selected) continue;
    const QPoint wanted = item.position + delta;
    const int column = std::clamp((wanted.x() - kMargin + kCellWidth / 2) / kCellWidth, 0, Columns() - 1);
    const int row = std::clamp((wanted.y() - kMargin + kCellHeight / 2) / kCellHeight, 0, Rows() - 1);
    QPoint cell = Cell(column, row);
    if (Taken(taken, cell)) cell = NearestFreeCell(wanted, taken);
    if (cell.x() < 0) cell = item.position;  // the window is full: it stays
    item.position = cell;
    taken.emplace_back(cell, QSize(kCellWidth, kCellHeight));
    places_.Set(item.entry.label, cell.x(), cell.y());
  }
  places_.Save();
}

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
      case ViewKey::Left: along = -d.x(), across = d.y(); break;
      case ViewKey::Right: along = d.x(), across = d.y(); break;
      case ViewKey::Up: along = -d.y(), across = d.x(); break;
      default: along = d.y(), across = d.x(); break;
    }
    if (along <= 0) continue;
    const long score = long{along} + 2L * std::abs(across);
    if (score < bestScore) best = static_cast<int>(i), bestScore = score;
  }
  if (best >= 0) SelectOnly(best);
}

void IconView::KeyPress(ViewKey key, unsigned) {
  if (!visible_) return;
  switch (key) {
    case ViewKey::Enter: Trigger(MenuCommand::Open); break;
    case ViewKey::Escape: ClearSelection(); break;
    case ViewKey::SelectAll:
      for (Item& item : items_) item.selected = true;
      changed_ = true;
      break;
    default: MoveSelection(key); break;
  }
}

std::vector<MenuEntry> IconView::ContextMenu() const {
  const bool any = std::any_of(items_.begin(), items_.end(), [](const Item& item) { return item.selected; });
  if (!any) return {{MenuCommand::ShowInFileManager, "Show in file manager"}};
  return {{MenuCommand::Open, "Open"}, {MenuCommand::ShowInFileManager, "Show in file manager"}};
}

bool IconView::Trigger(MenuCommand command) {
  if (command == MenuCommand::ShowInFileManager) return Start(ShowInFileManager(folder_, opener_));
  bool ok = true;
  for (const Item& item : items_) {
    if (item.selected) ok = Open(item) && ok;
  }
  return ok;
}

bool IconView::Open(const Item& item) {
  std::string error;
  const auto launch = LaunchFor(item.entry, opener_, &error);
  if (!launch) {
    lastError_ = error;
    return false;
  }
  return Start(*launch);
}

bool IconView::Start(const Launch& launch) {
  if (opener_.start && opener_.start(launch)) return true;
  lastError_ = "cannot start " + launch.program;
  return false;
}

}  // namespace gd
