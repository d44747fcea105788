#pragma once
// A small system tray for tests, on a connection of its own: it owns the
// _NET_SYSTEM_TRAY_S0 selection, announces itself to the screen as a panel
// starting up does, and takes in every icon window that asks to dock
// (reparented into its panel window and shown). Destroying it (or Quit)
// is the panel ending: the selection and the panel go with the connection.

#include <string>
#include <vector>

struct _XDisplay;

namespace gd::test {

class XEmbedTray {
 public:
  explicit XEmbedTray(const std::string& display);
  ~XEmbedTray();
  XEmbedTray(const XEmbedTray&) = delete;
  XEmbedTray& operator=(const XEmbedTray&) = delete;

  // Whether it owns the tray selection.
  bool Running() const { return panel_ != 0; }
  // Serves the requests that arrived and answers the icon windows docked so far.
  const std::vector<unsigned long>& Docked();
  unsigned long Panel() const { return panel_; }
  void Quit();

 private:
  _XDisplay* display_ = nullptr;
  unsigned long panel_ = 0;
  std::vector<unsigned long> docked_;
};

}  // namespace gd::test
