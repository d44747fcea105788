#include "host/DesktopFollow.h"

#include <stdexcept>

#include "runtime/Framework.h"

namespace gd {

std::unique_ptr<PlayerWindow> FollowDesktop(_XDisplay* display, DesktopWindows& desktops,
                                            const PlayerWindow& current, bool currentGone,
                                            bool hidden) {
  if (current.Placement() == PlayerPlacement::Ordinary) return nullptr;
  XWindow desktop = desktops.FindPlayerPlace();
  if (!currentGone && desktop == current.Desktop()) return nullptr;
  std::unique_ptr<PlayerWindow> moved;
  try {
    moved = std::make_unique<PlayerWindow>(display, desktop, false, current.Visual());
  } catch (const std::runtime_error&) {
    // The new desktop window went away as soon as it came: the root is
    // always there.
    moved = std::make_unique<PlayerWindow>(display, desktops.Root(), false, current.Visual());
  }
  if (!hidden) moved->Show();
  DXUTSetDeviceWindow(moved->Id());
  return moved;
}

}  // namespace gd
