#pragma once
// The names a Wayland compositor gives its outputs: the connector's name
// ("HDMI-A-1") and a description for people (maker, model, connector), as
// wl_output version 4 sends them. A short connection of its own: for
// commands that say which monitors there are, not for the player.

#include <optional>
#include <string>
#include <vector>

namespace gd {

struct OutputName {
  std::string name;
  std::string description;  // empty when the compositor sends none
};

// The outputs of the compositor at `displayName` (null: WAYLAND_DISPLAY), in
// the order it announced them; none when it cannot be reached.
std::optional<std::vector<OutputName>> ReadOutputNames(const char* displayName);

}  // namespace gd
