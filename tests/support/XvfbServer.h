#pragma once
// A private X server for tests. Xvfb picks a free display number itself and
// tells it through a pipe once it accepts connections, so a test never
// mistakes another X server (of another test or another user) for its own.
// The server is stopped when the object goes away.

#include <string>
#include <vector>

namespace gd {

class XvfbServer {
 public:
  // Starts `Xvfb -displayfd N -screen 0 WIDTHxHEIGHTx24`, followed by
  // `arguments` (such as "-extension GLX" for a server without it);
  // Running() says whether it came up.
  XvfbServer(int width, int height, const std::vector<std::string>& arguments = {});
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool Running() const { return pid_ > 0; }
  // ":N", the display the server announced.
  const std::string& Display() const { return display_; }

 private:
  void Stop();

  int pid_ = -1;
  std::string display_;
};

}  // namespace gd
