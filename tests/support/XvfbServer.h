#pragma once
// A private X server for tests: starts Xvfb on a free display number and
// stops it when the object goes away.

#include <string>

namespace gd {

class XvfbServer {
 public:
  // Starts `Xvfb :N -screen 0 WIDTHxHEIGHTx24`; Running() says whether it came up.
  XvfbServer(int width, int height);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool Running() const { return pid_ > 0; }
  const std::string& Display() const { return display_; }

 private:
  int pid_ = -1;
  std::string display_;
};

}  // namespace gd
