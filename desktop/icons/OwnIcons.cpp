/*
 * Builds the list of the desktop's own icons from two switchable watches, the labels and the home
 * path. Choose, SetLabels and RecountTrash only raise changed_; TakeChanges gathers that flag with
 * the watches' own, re-reads what moved and calls Rebuild. Items() therefore stays as it was until
 * the caller asks TakeChanges again.
 */
#include "desktop/icons/OwnIcons.h"

#include <gio/gio.h>

#include <utility>

#include "desktop/icons/GioPtr.h"

namespace gd {

OwnIcons::OwnIcons(std::filesystem::path home) : home_(std::move(home)) {}

OwnIcons::~OwnIcons() = default;

void OwnIcons::Choose(OwnIconChoice choice) {
  if (choice == choice_) return;
  choice_ = choice;
  // A watch runs only while its icons show; a new one reports its first state.
  if (!choice_.trash)
    trash_.reset();
  else if (!trash_)
    trash_ = std::make_unique<TrashWatch>();
  // Rebuild adds a volume icon for every entry of mounts_ without looking at the switch, so the
  // list has to be emptied together with its watch.
  if (!choice_.volumes)
    volumes_.reset(), mounts_.clear();
  else if (!volumes_)
    volumes_ = std::make_unique<VolumeWatch>();
  changed_ = true;
}

void OwnIcons::SetLabels(OwnIconLabels labels) {
  if (labels == labels_) return;
  labels_ = std::move(labels);
  changed_ = true;
}

bool OwnIcons::TakeChanges() {
  // Each flag is cleared as it is read, and both watches are asked even when changed is already
  // true, so one call takes in all pending news with a single Rebuild.
  bool changed = std::exchange(changed_, false);
  if (trash_ && trash_->TakeChanges()) {
    changed = true;
    trashItems_ = TrashItemCount();
  }
  if (volumes_ && volumes_->TakeChanges()) {
    changed = true;
    mounts_ = RemovableMounts(volumes_->Monitor());
  }
  if (changed) Rebuild();
  return changed;
}

void OwnIcons::Rebuild() {
  items_.clear();
  if (choice_.home) {
    DesktopItem home;
    home.kind = DesktopItemKind::Home;
    GObjectPtr<GFile> file(g_file_new_for_path(home_.c_str()));
    const GCharPtr uri(g_file_get_uri(file.get()));
    home.fileName = uri ? uri.get() : "file://" + home_.string();
    home.label = labels_.home;
    home.path = home_;
    home.directory = true;
    home.themeIcons = {"user-home", "folder-home", "folder"};
    items_.push_back(std::move(home));
  }
  if (choice_.trash) {
    DesktopItem trash;
    trash.kind = DesktopItemKind::Trash;
    trash.fileName = kTrashUri;
    trash.label = labels_.trash;
    // An unknown count of -1 shows the plain icon, as 0 does; with 3 items the full icon comes
    // first and the plain one is the fallback.
    trash.themeIcons = trashItems_ > 0 ? std::vector<std::string>{"user-trash-full", "user-trash"}
                                       : std::vector<std::string>{"user-trash"};
    items_.push_back(std::move(trash));
  }
  for (const RemovableMount& mount : mounts_) {
    DesktopItem volume;
    volume.kind = DesktopItemKind::Volume;
    volume.fileName = mount.rootUri;
    volume.label = mount.name;
    volume.path = mount.root;
    volume.directory = true;
    volume.themeIcons = mount.icons;
    items_.push_back(std::move(volume));
  }
}

// The pointer leads into mounts_, so it must not be kept across a TakeChanges that reloads the
// mounts or a Choose that hides them.
const RemovableMount* OwnIcons::Mount(const std::string& uri) const {
  for (const RemovableMount& mount : mounts_) {
    if (mount.rootUri == uri) return &mount;
  }
  return nullptr;
}

void OwnIcons::RecountTrash() {
  if (!trash_) return;
  trashItems_ = TrashItemCount();
  changed_ = true;
}

void OwnIcons::Release(const std::string& uri, bool eject, std::function<void(std::string)> done) {
  if (!volumes_) {
    if (done) done("volumes are not shown");
    return;
  }
  ReleaseMount(volumes_->Monitor(), uri, eject, std::move(done));
}

}  // namespace gd
