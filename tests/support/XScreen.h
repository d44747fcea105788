#pragma once
// X helpers for tests that look at a private X server from outside: the
// windows of a class, a stand-in file-manager desktop window, and the
// pixels on screen.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct _XDisplay;

namespace gd::test {

using XId = unsigned long;

// Keeps X errors about windows that vanish while a test looks from ending
// the test process.
void IgnoreXErrors();

// Every window of WM_CLASS class `className`, anywhere in the tree.
std::vector<XId> WindowsOfClass(_XDisplay* display, const char* className);
XId ParentOf(_XDisplay* display, XId window);
// The children of `window`, bottom of the stack first.
std::vector<XId> ChildrenOf(_XDisplay* display, XId window);
struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool mapped = false;
};
Geometry GeometryOf(_XDisplay* display, XId window);
std::string NameOf(_XDisplay* display, XId window);
std::vector<std::string> AtomListOf(_XDisplay* display, XId window, const char* property);

// A mapped top-level window of type _NET_WM_WINDOW_TYPE_DESKTOP, filled with
// `colour` (0xRRGGBB) and listed in the root's _NET_CLIENT_LIST, as a file
// manager's desktop window is.
XId CreateStandInDesktop(_XDisplay* display, int x, int y, int width, int height, uint32_t colour);

// A file manager that draws the desktop, played on a connection of its
// own: its desktop windows are listed in _NET_CLIENT_LIST like the first
// helper's, and go away all at once when it quits (its connection closes),
// as when the real one ends or restarts.
class StandInFileManager {
 public:
  explicit StandInFileManager(const std::string& display);
  ~StandInFileManager();
  StandInFileManager(const StandInFileManager&) = delete;
  StandInFileManager& operator=(const StandInFileManager&) = delete;

  bool Connected() const { return display_ != nullptr; }
  XId AddDesktop(int x, int y, int width, int height, uint32_t colour);
  // Closes the connection: the server destroys every window it made.
  void Quit();

 private:
  _XDisplay* display_ = nullptr;
};

// A rectangle of the screen as 0xRRGGBB values, rows top to bottom.
struct ScreenPixels {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
  // The share of pixels that are neither black nor `background`.
  double ShareUnlike(uint32_t background) const;
  // The share of pixels that differ from `other`'s.
  double ShareChangedFrom(const ScreenPixels& other) const;
  bool WritePng(const std::filesystem::path& path) const;
};
ScreenPixels ReadScreen(_XDisplay* display, int x, int y, int width, int height);

// Sends a client message (32-bit items) to `window`, as another client would.
void SendClientMessage(_XDisplay* display, XId window, const char* type, long first);

}  // namespace gd::test
