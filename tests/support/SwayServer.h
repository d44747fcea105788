#pragma once
// A private Wayland compositor for tests: sway on its headless backend with
// the pixman renderer and no input devices, in a runtime folder of its own.
// Sway refuses to run as root, so under root it runs as the unprivileged
// user "nobody" (root still reaches its sockets). The constructor returns
// once the compositor accepts connections; the compositor is stopped when
// the object goes away. Outputs are added and removed through swaymsg, and
// grim takes screenshots through the screen-copy protocol.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/XScreen.h"

namespace gd {

class SwayServer {
 public:
  // One headless output HEADLESS-1 of `width` × `height`.
  SwayServer(int width, int height);
  ~SwayServer();
  SwayServer(const SwayServer&) = delete;
  SwayServer& operator=(const SwayServer&) = delete;

  bool Running() const { return pid_ > 0; }
  // Why it is not running: empty when it is.
  const std::string& Problem() const { return problem_; }
  // WAYLAND_DISPLAY for clients: the socket's absolute path.
  const std::string& Display() const { return display_; }

  // Runs swaymsg with `arguments`; its output, and whether it succeeded.
  bool Command(const std::vector<std::string>& arguments, std::string* output = nullptr) const;
  // The names of the active outputs, in sway's order.
  std::vector<std::string> ActiveOutputs() const;
  // A screenshot of `output` (all outputs when empty); empty pixels when grim fails.
  test::ScreenPixels Screenshot(const std::string& output = {}) const;

 private:
  void Stop();

  int pid_ = -1;
  std::filesystem::path runtime_;
  std::string display_;
  std::string ipcSocket_;
  std::string problem_;
};

}  // namespace gd
