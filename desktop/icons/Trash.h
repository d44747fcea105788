#pragma once
// The user's trash as GIO shows it at trash:/// (every trash folder of the
// user, on every mounted disk): how many items it holds, a watch that says
// when that may have changed, and emptying it. Without GIO's trash support
// (no gvfs) the trash cannot be read or emptied; the desktop still opens it.

#include <memory>
#include <string>

namespace gd {

inline constexpr const char* kTrashUri = "trash:///";

// How many items the trash holds; -1 when it cannot be read.
int TrashItemCount();

// Deletes every item of the trash for good. Empty when it succeeded, else
// one line per item that could not be deleted (or why the trash cannot be read).
std::string EmptyTrash();

// A GFileMonitor on trash:///: items trashed, restored or deleted anywhere
// arrive as events of the GLib main loop (which Qt's event loop runs). GIO
// stays out of this header: its headers and Qt's keywords do not mix.
class TrashWatch {
 public:
  TrashWatch();
  ~TrashWatch();
  TrashWatch(const TrashWatch&) = delete;
  TrashWatch& operator=(const TrashWatch&) = delete;

  // Whether the trash changed since the last call; the first call answers true.
  bool TakeChanges();

 private:
  struct Monitor;
  std::unique_ptr<Monitor> monitor_;
};

}  // namespace gd
