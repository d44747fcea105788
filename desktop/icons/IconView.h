#pragma once
// The icon view of the desktop folder: one icon with its label per item, on a
// grid of cells inside each monitor's part of the work area, painted into the
// icon image the player draws over the animation. It answers the mouse and
// keyboard in window coordinates: click, Ctrl+click and rubber-band
// selection, dragging icons to other cells (or files onto the trash icon),
// double click or Enter to open,
// arrows to move the selection, F2 to rename in place, Delete to move to the
// trash, Ctrl+X, Ctrl+C and Ctrl+V through the clipboard, and context menus
// for the selection and for the empty desktop.
//
// Every item sits where its label was last placed (IconPlaces); an item
// without a place, or whose place is taken or on no monitor, goes to the
// first free cell in column order (down the first column, then the next),
// on the primary monitor first. The folder is listed only when it changed.

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/icons/DesktopFolder.h"
#include "desktop/icons/DesktopGeometry.h"
#include "desktop/icons/FolderWatch.h"
#include "desktop/icons/IconCommands.h"
#include "desktop/icons/IconImages.h"
#include "desktop/icons/IconMetrics.h"
#include "desktop/icons/IconPlaces.h"
#include "desktop/icons/LabelEditor.h"
#include "desktop/icons/Launcher.h"
#include "desktop/icons/OwnIcons.h"
#include "runtime/WallpaperPlayer.h"

namespace gd {

enum class MouseButton { Left = 1, Middle = 2, Right = 3 };  // X's button numbers
// Modifier bits, the same as X's state mask.
inline constexpr unsigned kShift = 1u << 0;
inline constexpr unsigned kControl = 1u << 2;

enum class ViewKey {
  Enter,
  Left,
  Right,
  Up,
  Down,
  Escape,
  SelectAll,
  Rename,  // F2
  Delete,  // the Delete key: to the trash, or the character after the cursor while renaming
  Backspace,
  Home,
  End,
  Cut,
  Copy,
  Paste  // Ctrl+X, Ctrl+C, Ctrl+V
};

class IconView {
 public:
  struct Item {
    DesktopItem entry;
    QPoint position;    // top left of its cell
    QStringList lines;  // the label as shown, at most two lines
    QImage shadow;      // the label's soft shadow, made once
    bool selected = false;
  };

  IconView(std::filesystem::path folder, std::filesystem::path placesFile, Opener opener = {});

  // The window's size; items whose places no longer fit move to free cells.
  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The monitors and the work area; by default the whole window is one
  // monitor without panels. Items off every monitor move to free cells.
  void SetGeometry(DesktopGeometry geometry);
  // The sizes to draw with (icon size choice and display scale).
  void SetMetrics(const IconMetrics& metrics);
  const IconMetrics& Metrics() const { return metrics_; }

  // When the folder changed since the last call, reads its names; when they
  // differ from the items shown (an item added, removed or renamed), rebuilds
  // the items and places them. True then. A renamed item keeps its place.
  // The same when the desktop's own icons changed (the trash filled or
  // emptied, a volume came or went), without listing the folder.
  bool Refresh();
  // How many times the folder was listed.
  int Listings() const { return listings_; }
  // Whether hidden (dot) files show; the folder is read again on a change.
  void SetShowHidden(bool show);
  bool ShowHidden() const { return showHidden_; }
  // The name a new folder gets, in the interface language.
  void SetNewFolderName(std::string name) { newFolderName_ = std::move(name); }
  // The desktop's own icons (home, trash, volumes) shown before the folder's
  // items, and their labels; none by default. They show from the next Refresh.
  void SetOwnIcons(OwnIconChoice choice) { own_.Choose(choice); }
  void SetOwnIconLabels(OwnIconLabels labels) { own_.SetLabels(std::move(labels)); }
  const OwnIcons& Own() const { return own_; }

  // Hidden views ignore input.
  void SetVisible(bool visible);

  // Whether the painted image is out of date.
  bool Changed() const { return changed_; }
  void Invalidate() { changed_ = true; }
  // Sets the icon area and paints the icons into `bitmap`, resized to reach
  // from the window's top-left corner to the area's right and bottom edges
  // (no pixels when the area is empty): blue, green, red, alpha bytes, rows
  // top to bottom; where nothing is drawn the pixel is the background colour
  // RGB(1, 1, 1) with alpha 0, as is all of the window beyond the bitmap.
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
  // Typed text (UTF-8); it goes into the name while an item is renamed.
  void TextInput(const std::string& text);

  // The commands for the selection (after a right press, which selects the
  // item under the pointer), or over empty space those of the desktop.
  std::vector<IconMenuEntry> ContextMenu() const;
  // Runs a command on the selection (or the desktop); false when something
  // failed (TakeError says why). Settings is the application's to run. The
  // file commands leave the desktop's own icons alone.
  bool Trigger(IconCommand command);

  // Files dropped at (x, y) by another application: copied, or with `move`
  // moved, into the folder; the first takes the free cell nearest the drop
  // point and the rest the free cells nearest to it (an item of the folder
  // itself that is moved only changes its cell). False when something failed
  // (TakeError says why); what did come in keeps its cell.
  bool BringIn(const std::vector<std::filesystem::path>& sources, bool move, int x, int y);

  // Whether icons are being dragged within the view.
  bool Dragging() const { return mode_ == Mode::Dragging; }
  // Hands a drag of icons over to another application: the icons go back to
  // their cells, and the answer is the dragged files with the picture of the
  // icon under the pointer, for the drag to show.
  struct DragOut {
    std::vector<std::filesystem::path> paths;
    QImage icon;
  };
  DragOut TakeDragOut();

  // The item being renamed, -1 for none, and its editor.
  int Renaming() const { return renaming_; }
  const LabelEditor& Editor() const { return editor_; }

  // An untrusted launcher the user tried to open, once: the application
  // asks whether to trust it and, if so, calls TrustAndOpen.
  std::optional<std::filesystem::path> TakeTrustRequest() {
    return std::exchange(trustRequest_, std::nullopt);
  }
  bool TrustAndOpen(const std::filesystem::path& launcher);

  const std::vector<Item>& Items() const { return items_; }
  const Item* Find(const std::string& label) const;
  // The item whose icon or label is at (x, y); -1 for none.
  int ItemAt(int x, int y) const;
  // The icon's and the label's rectangle for an item at `position`.
  QRect IconRect(QPoint position) const;
  QRect LabelRect(const Item& item, QPoint position) const;
  // Why the last open or command failed, once; empty when nothing failed since.
  std::string TakeError();
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  enum class Mode { None, PressOnItem, Dragging, Band };

  void ReadItems(const std::vector<std::string>& names);
  void MakeLabel(Item& item) const;
  void MakeCells();
  void Layout();
  bool Fits(QPoint position) const;
  bool Taken(const std::vector<QRect>& taken, QPoint position) const;
  QRect CellRect(QPoint position) const;
  QPoint FirstFreeCell(const std::vector<QRect>& taken) const;
  QPoint NearestFreeCell(QPoint wanted, const std::vector<QRect>& taken) const;
  QPoint NearestCell(QPoint wanted) const;
  void Drop(QPoint delta);
  void SortByName();
  std::vector<std::filesystem::path> SelectedPaths() const;
  void Fail(const std::string& error);
  bool CopyToClipboard(bool cut);
  bool Paste();
  bool MoveSelectionToTrash();
  bool NewFolder();
  bool ShowProperties();
  bool EmptyTheTrash();
  bool ReleaseVolume(bool eject);
  const Item* SingleSelected() const;
  void StartRename();
  bool FinishRename(bool keep);
  bool EditKey(ViewKey key, unsigned modifiers);
  void SelectOnly(int index);
  void ClearSelection();
  void MoveSelection(ViewKey key);
  bool Open(const Item& item);
  bool Start(const Launch& launch);
  QRect ItemRect(const Item& item, QPoint position) const;
  QPoint ShownPosition(const Item& item) const;
  void DrawItem(class QPainter& p, const Item& item, QPoint position) const;
  void DrawEditor(class QPainter& p, const QRect& label) const;
  const Item* EditedItem() const;

  std::filesystem::path folder_;
  IconPlaces places_;
  Opener opener_;
  std::string locale_;
  FolderWatch watch_;
  OwnIcons own_;
  IconMetrics metrics_;
  mutable std::unique_ptr<IconImages> images_;  // pictures load on first use, while painting
  QFont font_;
  int lineHeight_ = 0;
  int width_ = 0, height_ = 0;
  DesktopGeometry geometry_;
  std::vector<QRect> areas_;   // where cells may go, the primary monitor's first
  std::vector<QPoint> cells_;  // every cell's top left, in the order new items take them
  bool visible_ = true;
  bool read_ = false;
  bool showHidden_ = false;
  int listings_ = 0;
  std::string newFolderName_ = "New Folder";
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
  int renaming_ = -1;
  LabelEditor editor_;
  std::optional<std::filesystem::path> trustRequest_;
  std::string lastError_;
  // Errors that arrive later (a file manager that did not answer).
  std::shared_ptr<std::string> lateErrors_ = std::make_shared<std::string>();
};

}  // namespace gd
