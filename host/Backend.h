#pragma once
// Which display system the player plays on. A Wayland session whose
// compositor offers the layer shell plays natively on Wayland; otherwise the
// player uses X11, through XWayland where a Wayland session has it (GNOME's
// compositor offers no layer shell). `--backend` overrides the choice.

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "host/PlayerApp.h"

namespace gd {

enum class Backend { X11, Wayland };

// What the command line says about the backend.
struct BackendOptions {
  std::optional<Backend> forced;  // --backend x11|wayland
  bool bottomLayer = false;       // --layer bottom: below the compositor's own desktop there
};

struct BackendChoice {
  std::optional<Backend> backend;  // none: nothing to play on (`error` says why)
  std::string note;                // said once on the error stream before playing
  std::string error;
};

// The choice for the session's variables (null when unset); `offersLayerShell`
// asks the Wayland compositor, filling the reason when it answers false.
BackendChoice ChooseBackend(std::optional<Backend> forced, bool preview, const char* waylandDisplay,
                            const char* x11Display, const std::function<bool(std::string* why)>& offersLayerShell);

// Plays on the desktop of the backend chosen for this session.
int RunPlayerOnBackend(const PlayerOptions& options, const BackendOptions& backend, const PlayerUiFactory& makeUi,
                       std::ostream& err);

}  // namespace gd
