/*
 * Keeps the icon view's picture in one bitmap and hands it to the player when the view has
 * changed. Sync rereads the folder and then repaints, while Repaint alone serves input; both do
 * nothing until Attach has succeeded.
 */
#include "desktop/icons/DS_Desktop.h"

namespace gd {

DS_Desktop::DS_Desktop(std::filesystem::path folder, std::filesystem::path placesFile, Opener opener)
    : view_(std::move(folder), std::move(placesFile), std::move(opener)) {}

bool DS_Desktop::Attach(WallpaperPlayer* player, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  player_ = player;
  view_.Resize(width, height);
  view_.Invalidate();
  attached_ = true;
  if (player_) {
    player_->SetIconShown(visible_);
    // A device reset makes the icon texture anew: the picture is handed over again.
    player_->SetIconsInvalidated([this] { Invalidate(); });
  }
  return true;
}

DS_Desktop::~DS_Desktop() {
  // The callback set in Attach captures this object, so it is removed before the object goes; the
  // player must therefore outlive it.
  if (player_) player_->SetIconsInvalidated({});
}

void DS_Desktop::Resize(int width, int height) { view_.Resize(width, height); }

void DS_Desktop::ToggleIcons() {
  visible_ = !visible_;
  view_.SetVisible(visible_);
  if (player_) player_->SetIconShown(visible_);
}

bool DS_Desktop::Sync() {
  // Hidden icons skip the folder check too; changes made meanwhile are picked up by the first Sync
  // after they are shown again.
  if (!attached_ || !visible_) return false;
  view_.Refresh();
  return Repaint();
}

bool DS_Desktop::Repaint() {
  if (!attached_ || !view_.Changed()) return false;
  view_.Paint(bitmap_);
  area_ = view_.Area();
  if (player_) player_->UpdateIcons(bitmap_, area_);
  return true;
}

void DS_Desktop::Invalidate() { view_.Invalidate(); }

}  // namespace gd
