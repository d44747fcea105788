/*
 * Turns the answer of Wayland, or else of X, into MonitorId values; X supplies names only.
 */
#include "host/ConnectedMonitors.h"

#include <cstdlib>

#include "desktop/Monitors.h"
#include "desktop/XDisplay.h"
#include "platform/wayland/OutputNames.h"

namespace gd {

std::optional<std::vector<MonitorId>> ConnectedMonitors() {
  if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) {
    // Only a null result falls through to X; an empty list is returned as it is.
    if (auto outputs = ReadOutputNames(nullptr)) {
      std::vector<MonitorId> monitors;
      for (OutputName& output : *outputs) monitors.push_back(MonitorId{output.name, output.description});
      return monitors;
    }
  }
  const DisplayPtr display = OpenDisplay();
  if (!display) return std::nullopt;
  std::vector<MonitorId> monitors;
  for (std::string& name : Monitors(display.get()).Names()) {
    if (!name.empty()) monitors.push_back(MonitorId{std::move(name), {}});
  }
  // Unnamed monitors were skipped above, so a server with only those gives none.
  if (monitors.empty()) return std::nullopt;
  return monitors;
}

}  // namespace gd
