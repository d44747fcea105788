#pragma once
// The mounted removable volumes as GIO's volume monitor knows them (through
// udisks when the session has it, else the kernel's mount table), the signals
// that say when one comes or goes, and ejecting or unmounting one.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// GIO's types, declared as GIO does; its headers and Qt's keywords do not mix.
typedef struct _GMount GMount;
typedef struct _GVolumeMonitor GVolumeMonitor;

namespace gd {

struct RemovableMount {
  std::string name;                // the mount's name, its icon's label
  std::string rootUri;             // where it is mounted, as a URI: what identifies it
  std::filesystem::path root;      // the same as a local path; empty for a mount without one
  std::vector<std::string> icons;  // theme icon names for it, best first
  bool canEject = false;
  bool canUnmount = false;
};

// Whether the desktop shows `mount`: not hidden behind another mount, and on
// a removable drive, ejectable, or (without a drive, as the kernel's mount
// table shows a stick under /media) one the user can unmount.
bool IsRemovableMount(GMount* mount);

// The removable mounts `monitor` knows now, in its order.
std::vector<RemovableMount> RemovableMounts(GVolumeMonitor* monitor);

// Ejects (with `eject`) or unmounts the mount of `monitor` whose root is
// `rootUri`, in the background; `done` gets an empty text when it went, else
// why not, from the GLib main loop (or at once when there is no such mount).
void ReleaseMount(GVolumeMonitor* monitor, const std::string& rootUri, bool eject,
                  std::function<void(std::string)> done);

// The session's volume monitor and its mount-added, mount-removed and
// mount-changed signals.
class VolumeWatch {
 public:
  VolumeWatch();
  ~VolumeWatch();
  VolumeWatch(const VolumeWatch&) = delete;
  VolumeWatch& operator=(const VolumeWatch&) = delete;

  GVolumeMonitor* Monitor() const;
  // Whether a mount came, went or changed since the last call; the first call answers true.
  bool TakeChanges();

 private:
  struct Signals;
  std::unique_ptr<Signals> signals_;
};

}  // namespace gd
