/*
 * Decides between Wayland and X11 for this session, then starts the matching player. ChooseBackend
 * works from its arguments alone, so the environment and the compositor reach it through
 * RunPlayerOnBackend, which reads the variables and passes the layer shell question as a callable.
 * The result holds either a backend, perhaps with a note to print first, or an error that ends the
 * run with exit code 1.
 */
#include "host/Backend.h"

#include <cstdlib>

#include "host/WaylandPlayer.h"
#include "platform/wayland/WaylandDesktop.h"

namespace gd {
namespace {

// A variable set to the empty string counts as unset, the same as a null pointer.
bool IsSet(const char* variable) {
  return variable && *variable;
}

std::string Shown(const char* variable) {
  return IsSet(variable) ? variable : "(unset)";
}

}  // namespace

BackendChoice ChooseBackend(std::optional<Backend> forced, bool preview, const char* waylandDisplay,
                            const char* x11Display, const std::function<bool(std::string* why)>& offersLayerShell) {
  BackendChoice choice;
  // A preview is an ordinary window, which the player makes through X11 (XWayland on Wayland).
  if (preview) {
    // An empty `forced` compares unequal to Wayland, so a preview without --backend goes on to
    // X11.
    if (forced == Backend::Wayland) {
      choice.error = "glimmerdeck: --window plays in an X11 window; on Wayland it needs XWayland (DISPLAY).";
      return choice;
    }
    choice.backend = Backend::X11;
    return choice;
  }
  if (forced) {
    // A forced backend is taken as it is: neither the display variables nor the layer shell is
    // checked here.
    choice.backend = forced;
    return choice;
  }
  std::string why;
  if (IsSet(waylandDisplay)) {
    // The compositor is asked only when WAYLAND_DISPLAY is set; a false answer leaves its reason
    // in `why` for the messages below.
    if (offersLayerShell(&why)) {
      choice.backend = Backend::Wayland;
      return choice;
    }
  }
  if (IsSet(x11Display)) {
    choice.backend = Backend::X11;
    // With a Wayland display set, getting this far means the layer shell was refused, so `why` has
    // been handed to the probe and can open the note.
    if (IsSet(waylandDisplay)) {
      choice.note = "glimmerdeck: " + why +
                    "; playing as an X11 desktop window through XWayland, where the pause "
                    "rules see only X11 windows.";
    }
    return choice;
  }
  if (IsSet(waylandDisplay)) {
    choice.error = "glimmerdeck: " + why + ", and there is no X display to play on either (DISPLAY is (unset)).";
  } else {
    choice.error =
        "glimmerdeck: there is no display to play on: neither WAYLAND_DISPLAY nor DISPLAY is set "
        "(WAYLAND_DISPLAY is " +
        Shown(waylandDisplay) + ", DISPLAY is " + Shown(x11Display) +
        ").\nRun it inside a Wayland or X11 session, or play the scene headless with 'glimmerdeck "
        "render'.";
  }
  return choice;
}

int RunPlayerOnBackend(const PlayerOptions& options, const BackendOptions& backend, const PlayerUiFactory& makeUi,
                       std::ostream& err) {
  const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
  const BackendChoice choice =
      ChooseBackend(backend.forced, options.ordinaryWindow, waylandDisplay, std::getenv("DISPLAY"),
                    [](std::string* why) { return WaylandDesktop::OffersLayerShell(nullptr, why); });
  if (!choice.backend) {
    err << choice.error << '\n';
    return 1;
  }
  // Flushed before the player starts, because the call below does not return until playing ends.
  if (!choice.note.empty()) err << choice.note << '\n' << std::flush;
  if (*choice.backend == Backend::Wayland) {
    return RunWaylandPlayer(options, backend.bottomLayer ? WaylandLayer::Bottom : WaylandLayer::Background, makeUi,
                            err);
  }
  return RunPlayer(options, makeUi, err);
}

}  // namespace gd
