/*
 * Turns GIO's mounts into plain RemovableMount values, and finds one again by its root URI when it
 * is to be ejected or unmounted. VolumeWatch's signals do no more than set a flag; the owner polls
 * it with TakeChanges and then lists the mounts afresh. A release runs asynchronously, with its
 * state kept on the heap until Released reports the outcome.
 */
#include "desktop/icons/RemovableVolumes.h"

#include <gio/gio.h>

#include <utility>

#include "desktop/icons/GioPtr.h"

namespace gd {
namespace {

// Only themed icons have names to give. The generic drive icon is added last in every case, so the
// list is never empty and ends in a fallback.
std::vector<std::string> IconNames(GMount* mount) {
  std::vector<std::string> names;
  const GObjectPtr<GIcon> icon(g_mount_get_icon(mount));
  if (icon && G_IS_THEMED_ICON(icon.get())) {
    for (const gchar* const* name = g_themed_icon_get_names(G_THEMED_ICON(icon.get())); name && *name; ++name) {
      names.emplace_back(*name);
    }
  }
  names.emplace_back("drive-removable-media");
  return names;
}

RemovableMount Describe(GMount* mount) {
  RemovableMount described;
  const GCharPtr name(g_mount_get_name(mount));
  if (name) described.name = name.get();
  const GObjectPtr<GFile> root(g_mount_get_root(mount));
  const GCharPtr uri(g_file_get_uri(root.get()));
  if (uri) described.rootUri = uri.get();
  if (const GCharPtr path{g_file_get_path(root.get())}) described.root = path.get();
  described.icons = IconNames(mount);
  described.canEject = g_mount_can_eject(mount);
  described.canUnmount = g_mount_can_unmount(mount);
  return described;
}

// What waits for an eject or unmount to end.
struct Release {
  GObjectPtr<GMount> mount;
  bool eject;
  std::function<void(std::string)> done;
};

// Takes back ownership of the Release made in ReleaseMount, which is freed on return. The finish
// call has to match the operation that was started, which is why the eject flag travels with it.
void Released(GObject*, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<Release> release(static_cast<Release*>(data));
  GErrorSlot error;
  const bool ok = release->eject ? g_mount_eject_with_operation_finish(release->mount.get(), result, error.Out())
                                 : g_mount_unmount_with_operation_finish(release->mount.get(), result, error.Out());
  const GCharPtr name(g_mount_get_name(release->mount.get()));
  if (release->done) {
    release->done(ok ? std::string()
                     : std::string("cannot ") + (release->eject ? "eject" : "unmount") + " \"" +
                           (name ? name.get() : "") + "\": " + error.Message());
  }
}

}  // namespace

// The order decides: a shadowed mount is refused even if it can be ejected, and where a drive is
// known its answer is final. A partition on a fixed drive that cannot be ejected is thus left out
// although it can be unmounted.
bool IsRemovableMount(GMount* mount) {
  if (g_mount_is_shadowed(mount)) return false;
  if (g_mount_can_eject(mount)) return true;
  if (const GObjectPtr<GDrive> drive{g_mount_get_drive(mount)}) {
    return g_drive_is_removable(drive.get()) || g_drive_is_media_removable(drive.get());
  }
  return g_mount_can_unmount(mount);
}

std::vector<RemovableMount> RemovableMounts(GVolumeMonitor* monitor) {
  std::vector<RemovableMount> mounts;
  GList* list = g_volume_monitor_get_mounts(monitor);
  for (GList* at = list; at; at = at->next) {
    auto* mount = static_cast<GMount*>(at->data);
    if (IsRemovableMount(mount)) mounts.push_back(Describe(mount));
  }
  // The list comes with a reference on each mount, dropped here; Describe has copied all it needs
  // into strings by then.
  g_list_free_full(list, g_object_unref);
  return mounts;
}

void ReleaseMount(GVolumeMonitor* monitor, const std::string& rootUri, bool eject,
                  std::function<void(std::string)> done) {
  GObjectPtr<GMount> found;
  GList* list = g_volume_monitor_get_mounts(monitor);
  for (GList* at = list; at && !found; at = at->next) {
    auto* mount = static_cast<GMount*>(at->data);
    const GObjectPtr<GFile> root(g_mount_get_root(mount));
    const GCharPtr uri(g_file_get_uri(root.get()));
    // The extra reference keeps the match alive after the list and its references are freed below;
    // setting found also ends the loop.
    if (uri && rootUri == uri.get()) found.reset(G_MOUNT(g_object_ref(mount)));
  }
  g_list_free_full(list, g_object_unref);
  if (!found) {
    if (done) done("\"" + rootUri + "\" is no longer mounted");
    return;
  }
  // The raw pointer is taken before the move, which leaves found empty.
  GMount* mount = found.get();
  auto* release = new Release{std::move(found), eject, std::move(done)};
  const GObjectPtr<GMountOperation> operation(g_mount_operation_new());
  if (eject) {
    g_mount_eject_with_operation(mount, G_MOUNT_UNMOUNT_NONE, operation.get(), nullptr, Released, release);
  } else {
    g_mount_unmount_with_operation(mount, G_MOUNT_UNMOUNT_NONE, operation.get(), nullptr, Released, release);
  }
}

struct VolumeWatch::Signals {
  GObjectPtr<GVolumeMonitor> monitor{g_volume_monitor_get()};
  bool changed = true;

  static void OnMount(GVolumeMonitor*, GMount*, gpointer self) { static_cast<Signals*>(self)->changed = true; }
};

// The handlers get the address of the Signals object, which stays put on the heap. Its flag starts
// as true, so mounts present before the watch began are picked up by the first TakeChanges.
VolumeWatch::VolumeWatch() : signals_(std::make_unique<Signals>()) {
  for (const char* signal : {"mount-added", "mount-removed", "mount-changed"}) {
    g_signal_connect(signals_->monitor.get(), signal, G_CALLBACK(Signals::OnMount), signals_.get());
  }
}

// The volume monitor is shared and may outlive this watch, so the handlers must go before Signals
// is freed, or a later mount event would write to dead memory.
VolumeWatch::~VolumeWatch() {
  g_signal_handlers_disconnect_by_data(signals_->monitor.get(), signals_.get());
}

GVolumeMonitor* VolumeWatch::Monitor() const {
  return signals_->monitor.get();
}

bool VolumeWatch::TakeChanges() {
  return std::exchange(signals_->changed, false);
}

}  // namespace gd
