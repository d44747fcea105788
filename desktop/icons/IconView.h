#pragma once
// The icon view of the desktop folder: one icon with its label per item, on a
// grid of cells from the top left, painted into the icon image the player
// draws over the animation. It answers the mouse and keyboard in window
// coordinates: click, Ctrl+click and rubber-band selection, dragging icons to
// other cells, double click or Enter to open, arrows to move the selection,
// and a context menu of commands for the selection.
//
// Every item sits where its label was last placed (IconPlaces); an item
// without a place, or whose place is taken or outside the window, goes to the
// first free cell in column order (down the first column, then the next).

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "desktop/icons/DesktopFolder.h"
#include "desktop/icons/IconImages.h"
#include "desktop/icons/IconPlaces.h"
#include "desktop/icons/Launcher.h"
#include "runtime/WallpaperPlayer.h"

namespace gd {

enum class MouseButton { Left = 1, Middle = 2, Right = 3 };  // X's button numbers
// Modifier bits, the same as X's state mask.
inline constexpr unsigned kShift = 1u << 0;
inline constexpr unsigned kControl = 1u << 2;

enum class ViewKey { Enter, Left, Right, Up, Down, Escape, SelectAll };

enum class MenuCommand { Open, ShowInFileManager };
struct MenuEntry {
  MenuCommand command;
  std::string text;  // English; the application may show its own words
};

class IconView {
 public:
  static constexpr int kIconSize = 48;
  static constexpr int kCellWidth = 96;
  static constexpr int kCellHeight = 100;
  static constexpr int kMargin = 8;  // from the window's top left to the first cell

  struct Item {
    DesktopItem entry;
    QPoint position;     // top left of its cell
    QStringList lines;   // the label as shown, at most two lines
    QImage shadow;       // the label's soft shadow, made once
    bool selected = false;
  };

  IconView(std::filesystem::path folder, std::filesystem::path placesFile, Opener opener = {});

  // The window's size; items whose places no longer fit move to free cells.
  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Reads the folder's names; when they differ from the items shown (an item
  // added, removed or renamed), rebuilds the items and places them. True then.
  // A renamed item keeps its place.
  bool Refresh();

  // Hidden views ignore input.
  void SetVisible(bool visible);

  // Whether the painted image is out of date.
  bool Changed() const { return changed_; }
  void Invalidate() { changed_ = true; }
  // Paints the icons into `bitmap`, resized to the window: blue, green, red,
  // alpha bytes, rows top to bottom; where nothing is drawn the pixel is the
  // background colour RGB(1, 1, 1) with alpha 0. Sets the icon area.
  void Paint(IconBitmap& bitmap);
  // Rows and right edge of what the last Paint drew (edges included); no rows
  // (top below bottom) when nothing was drawn.
  IconArea Area() const { return area_; }

  void MousePress(int x, int y, MouseButton button, unsigned modifiers);
  void MouseMove(int x, int y, unsigned modifiers);
  void MouseRelease(int x, int y, MouseButton button, unsigned modifiers);
  // The second press of a double click, in place of its MousePress.
  void MouseDoubleClick(int x, int y, MouseButton button, unsigned modifiers);
  void KeyPress(ViewKey key, unsigned modifiers);

  // The commands for the selection (after a right press, which selects the
  // item under the pointer): Open and Show in file manager; over empty space
  // only the latter, which shows the desktop folder.
  std::vector<MenuEntry> ContextMenu() const;
  // Runs a command on the selection; false when something could not be
  // started (TakeError says why).
  bool Trigger(MenuCommand command);

  const std::vector<Item>& Items() const { return items_; }
  const Item* Find(const std::string& label) const;
  // The item whose icon or label is at (x, y); -1 for none.
  int ItemAt(int x, int y) const;
  // The icon's and the label's rectangle for an item at `position`.
  QRect IconRect(QPoint position) const;
  QRect LabelRect(const Item& item, QPoint position) const;
  // Why the last open or command failed, once; empty when nothing failed since.
  std::string TakeError() { return std::exchange(lastError_, {}); }
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  enum class Mode { None, PressOnItem, Dragging, Band };

  void ReadItems(const std::vector<std::string>& names);
  void Layout();
  bool Fits(QPoint position) const;
  int Columns() const;
  int Rows() const;
  QPoint Cell(int column, int row) const;
  QPoint FirstFreeCell(const std::vector<QRect>& taken) const;
  QPoint NearestFreeCell(QPoint wanted, const std::vector<QRect>& taken) const;
  void Drop(QPoint delta);
  void SelectOnly(int index);
  void ClearSelection();
  void MoveSelection(ViewKey key);
  bool Open(const Item& item);
  bool Start(const Launch& launch);
  QRect ItemRect(const Item& item, QPoint position) const;
  QPoint ShownPosition(const Item& item) const;
  void DrawItem(class QPainter& p, const Item& item, QPoint position) const;

  std::filesystem::path folder_;
  IconPlaces places_;
  Opener opener_;
  std::string locale_;
  mutable IconImages images_;  // pictures load on first use, while painting
  QFont font_;
  int lineHeight_ = 0;
  int width_ = 0, height_ = 0;
  bool visible_ = true;
  bool read_ = false;
  std::vector<std::string> names_;
  std::vector<Item> items_;
  bool changed_ = true;
  IconArea area_{0, 0, 0, -1};

  Mode mode_ = Mode::None;
  QPoint press_;
  int pressItem_ = -1;
  bool selectOnRelease_ = false;  // a plain click on a selected item keeps the rest until release
  QPoint dragDelta_;
  QRect band_;
  std::vector<bool> bandBase_;  // the selection when the band started (Ctrl/Shift add to it)
  int focus_ = -1;
  std::string lastError_;
};

}  // namespace gd
