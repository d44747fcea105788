#pragma once
// DS_Desktop: the desktop icon layer. It hosts our icon view of the user's
// desktop folder in the player window and hands the view's picture to the
// player, which draws it over the animation as the icon texture.
//
// The application drives it:
//   - at start:         Attach(&player, window width, window height)
//   - every timer tick: Sync() (after the frame)
//   - X input events:   View().MousePress / MouseMove / MouseRelease /
//                       MouseDoubleClick / KeyPress, then Repaint();
//                       View().TakeError() says why an item did not open
//   - right click:      a menu of View().ContextMenu(), then View().Trigger()
//   - window resized:   Resize(width, height)
//   - device reset:     the player calls Invalidate() itself, so the new icon
//                       texture is filled again
//   - tray command:     ToggleIcons(); the check mark shows IconsVisible()
//   - own icons:        View().SetOwnIcons(home, trash, volumes) and
//                       View().SetOwnIconLabels() from the settings and the
//                       interface language; the next Sync shows them
// Icon smoothing is the player's alone: WallpaperPlayer::SetIconFilter(2)
// when the setting is on, (1) when it is off.

#include <filesystem>

#include "desktop/icons/IconView.h"
#include "runtime/WallpaperPlayer.h"

namespace gd {

class DS_Desktop {
 public:
  // The view of `folder` (UserDesktopFolder() for the player), with icon
  // places kept in `placesFile` (IconPlaces::UserFile()).
  DS_Desktop(std::filesystem::path folder, std::filesystem::path placesFile, Opener opener = {});
  ~DS_Desktop();
  DS_Desktop(const DS_Desktop&) = delete;
  DS_Desktop& operator=(const DS_Desktop&) = delete;

  // Starts the view for a player window of the given size; its picture goes
  // to `player` (none: only painted, for whoever reads Bitmap()). The first
  // Sync reads the folder and shows the icons. False for a window of no size.
  bool Attach(WallpaperPlayer* player, int width, int height);
  bool Attached() const { return attached_; }
  void Resize(int width, int height);

  bool IconsVisible() const { return visible_; }
  // Hides the icons when shown and shows them when hidden; the player's
  // icon image follows.
  void ToggleIcons();

  // Once per timer tick: while the icons are shown, items added, removed or
  // renamed in the folder rebuild the view, and a changed view is painted and
  // handed to the player. True when the icon picture changed.
  bool Sync();
  // Paints and hands over the picture now if the view changed (after input).
  bool Repaint();
  // The picture is handed to the player again on the next Sync or Repaint.
  void Invalidate();

  IconView& View() { return view_; }
  const IconBitmap& Bitmap() const { return bitmap_; }
  const IconArea& Area() const { return area_; }

 private:
  IconView view_;
  WallpaperPlayer* player_ = nullptr;
  IconBitmap bitmap_;
  IconArea area_;
  bool attached_ = false;
  bool visible_ = true;
};

}  // namespace gd
