#pragma once
// The monitors of the session a command runs in, for the commands that say
// which monitors there are (`glimmerdeck list`, `glimmerdeck set --monitor`).

#include <optional>
#include <vector>

#include "host/MonitorScenes.h"

namespace gd {

// The outputs of the Wayland compositor WAYLAND_DISPLAY names when it
// answers, else the RandR monitors of the X display DISPLAY names; none when
// neither can be reached or the X server names no monitor.
std::optional<std::vector<MonitorId>> ConnectedMonitors();

}  // namespace gd
