#pragma once
// The desktop's own icons beside the folder's items: the home folder, the
// trash (full or empty) and the mounted removable volumes, each kind shown
// when its switch is on. Nothing is polled: the trash is watched through a
// GFileMonitor on trash:/// and volumes through the volume monitor's
// signals, and each watch runs only while its icons are shown.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/icons/DesktopFolder.h"
#include "desktop/icons/RemovableVolumes.h"
#include "desktop/icons/Trash.h"

namespace gd {

// Which of the desktop's own icons are shown.
struct OwnIconChoice {
  bool home = false;
  bool trash = false;
  bool volumes = false;
  bool operator==(const OwnIconChoice&) const = default;
};

// Their labels in the interface language (a volume shows its own name).
struct OwnIconLabels {
  std::string home = "Home";
  std::string trash = "Trash";
  bool operator==(const OwnIconLabels&) const = default;
};

class OwnIcons {
 public:
  // `home` is the folder the home icon opens (the user's home for the player).
  explicit OwnIcons(std::filesystem::path home);
  ~OwnIcons();

  void Choose(OwnIconChoice choice);
  const OwnIconChoice& Choice() const { return choice_; }
  void SetLabels(OwnIconLabels labels);

  // Whether the icons to show changed since the last call: a switch or a
  // label, the trash filled or emptied, a volume mounted or gone. When so,
  // Items() holds them as they are now.
  bool TakeChanges();
  // Home, then the trash, then the volumes in the monitor's order.
  const std::vector<DesktopItem>& Items() const { return items_; }
  // How many items the trash held at the last change; -1 when unknown.
  int TrashItems() const { return trashItems_; }
  // The shown volume whose root is `uri`.
  const RemovableMount* Mount(const std::string& uri) const;
  // Counts the trash again at once (after emptying it, before its watch says so).
  void RecountTrash();
  // Ejects or unmounts a shown volume; `done` as ReleaseMount's.
  void Release(const std::string& uri, bool eject, std::function<void(std::string)> done);

 private:
  void Rebuild();

  std::filesystem::path home_;
  OwnIconChoice choice_;
  OwnIconLabels labels_;
  std::unique_ptr<TrashWatch> trash_;
  std::unique_ptr<VolumeWatch> volumes_;
  std::vector<RemovableMount> mounts_;
  std::vector<DesktopItem> items_;
  int trashItems_ = -1;
  bool changed_ = false;
};

}  // namespace gd
