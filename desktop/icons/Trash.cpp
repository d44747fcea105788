/*
 * Counts, empties and watches the trash through GIO's trash URI, opening a fresh GFile for each
 * task. The watch carries no details: an event only sets a flag, which TakeChanges reads and
 * clears, and the caller then counts again with TrashItemCount. Failures come back as -1 or as
 * text.
 */
#include "desktop/icons/Trash.h"

#include <gio/gio.h>

#include <utility>

#include "desktop/icons/GioPtr.h"

namespace gd {
namespace {

GObjectPtr<GFile> TrashFolder() {
  return GObjectPtr<GFile>(g_file_new_for_uri(kTrashUri));
}

}  // namespace

int TrashItemCount() {
  const auto trash = TrashFolder();
  GErrorSlot error;
  const GObjectPtr<GFileInfo> info(
      g_file_query_info(trash.get(), G_FILE_ATTRIBUTE_TRASH_ITEM_COUNT, G_FILE_QUERY_INFO_NONE, nullptr, error.Out()));
  // A query can succeed without supplying the count, so the attribute is checked too; otherwise an
  // unknown count would read as 0, an empty trash.
  if (!info || !g_file_info_has_attribute(info.get(), G_FILE_ATTRIBUTE_TRASH_ITEM_COUNT)) return -1;
  return static_cast<int>(g_file_info_get_attribute_uint32(info.get(), G_FILE_ATTRIBUTE_TRASH_ITEM_COUNT));
}

std::string EmptyTrash() {
  const auto trash = TrashFolder();
  GErrorSlot error;
  const GObjectPtr<GFileEnumerator> items(g_file_enumerate_children(
      trash.get(), G_FILE_ATTRIBUTE_STANDARD_NAME, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, error.Out()));
  if (!items) return "cannot empty the trash: " + error.Message();
  std::string errors;
  for (;;) {
    GFileInfo* info = nullptr;
    GFile* child = nullptr;
    // False means a read error, while true with a null info marks the end. The enumerator owns
    // info and child, so they are not released here and last only until the next step.
    if (!g_file_enumerator_iterate(items.get(), &info, &child, nullptr, error.Out())) {
      errors += (errors.empty() ? "" : "\n") + ("cannot read the trash: " + error.Message());
      break;
    }
    if (!info) break;
    // An item at the top of the trash goes with everything in it.
    GErrorSlot deleteError;
    // A failed deletion is noted and the loop goes on, so one stubborn item does not keep the
    // rest.
    if (!g_file_delete(child, nullptr, deleteError.Out())) {
      errors += (errors.empty() ? "" : "\n") + std::string("cannot delete \"") + g_file_info_get_name(info) +
                "\" from the trash: " + deleteError.Message();
    }
  }
  return errors;
}

struct TrashWatch::Monitor {
  GObjectPtr<GFileMonitor> monitor;
  bool changed = true;

  static void OnChanged(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent, gpointer self) {
    static_cast<Monitor*>(self)->changed = true;
  }
};

TrashWatch::TrashWatch() : monitor_(std::make_unique<Monitor>()) {
  const auto trash = TrashFolder();
  GErrorSlot error;
  // This may yield no monitor; the flag then answers true once and stays false afterwards.
  monitor_->monitor.reset(g_file_monitor_directory(trash.get(), G_FILE_MONITOR_NONE, nullptr, error.Out()));
  if (monitor_->monitor)
    g_signal_connect(monitor_->monitor.get(), "changed", G_CALLBACK(Monitor::OnChanged), monitor_.get());
}

// The handler holds a pointer to the Monitor struct, so it is disconnected before that struct is
// destroyed.
TrashWatch::~TrashWatch() {
  if (!monitor_->monitor) return;
  g_signal_handlers_disconnect_by_data(monitor_->monitor.get(), monitor_.get());
  g_file_monitor_cancel(monitor_->monitor.get());
}

bool TrashWatch::TakeChanges() {
  return std::exchange(monitor_->changed, false);
}

}  // namespace gd
