/*
 * Looks at an X server through plain Xlib calls and turns the answers into ordinary values that
 * own their data, so callers have no Xlib memory to free. Queries about a window that is gone give
 * empty or zero results, provided IgnoreXErrors was called first; otherwise Xlib's default handler
 * ends the process. The desktop window helper works on a connection the caller passes in, and
 * StandInFileManager wraps it with one of its own, whose closing removes the windows. ReadScreen
 * captures pixels that ScreenPixels then measures or saves.
 */
#include "tests/support/XScreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/renderer/ImageCodec.h"

namespace gd::test {
namespace {

int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

// The handler is set for the whole process, so it covers the connections of the other test peers
// too.
void IgnoreXErrors() { XSetErrorHandler(IgnoreError); }

std::vector<XId> ChildrenOf(_XDisplay* display, XId window) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<XId> list;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) list.assign(children, children + count);
  if (children) XFree(children);
  return list;
}

// Zero means either that the query failed or that `window` is the root, which has no parent.
XId ParentOf(_XDisplay* display, XId window) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  if (children) XFree(children);
  return parent;
}

std::vector<XId> WindowsOfClass(_XDisplay* display, const char* className) {
  std::vector<XId> found;
  std::vector<XId> pending{DefaultRootWindow(display)};
  // Walks the tree with a stack instead of recursion, root included. A window that vanishes in
  // between yields no children and no class, and the walk goes on.
  while (!pending.empty()) {
    const XId window = pending.back();
    pending.pop_back();
    for (const XId child : ChildrenOf(display, window)) pending.push_back(child);
    // Zeroed first; on success Xlib allocates both strings, and they are freed here after the
    // comparison.
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint)) {
      if (hint.res_class && std::string(hint.res_class) == className) found.push_back(window);
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
  }
  return found;
}

// The position is relative to the parent window, not the screen, unless the parent is the root.
// `mapped` asks for IsViewable, so a mapped window inside an unmapped parent counts as not mapped.
Geometry GeometryOf(_XDisplay* display, XId window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return {};
  return {attributes.x, attributes.y, attributes.width, attributes.height, attributes.map_state == IsViewable};
}

std::string NameOf(_XDisplay* display, XId window) {
  char* name = nullptr;
  std::string text;
  if (XFetchName(display, window, &name) && name) text = name;
  if (name) XFree(name);
  return text;
}

std::vector<std::string> AtomListOf(_XDisplay* display, XId window, const char* property) {
  std::vector<std::string> names;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  // Reads at most 1024 atoms. Xlib hands format 32 items over as longs even where a long has 64
  // bits, which is why the data can be read as an Atom array.
  if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 1024, False, XA_ATOM, &type,
                         &format, &count, &remaining, &data) == Success &&
      data && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      char* name = XGetAtomName(display, atoms[i]);
      names.emplace_back(name ? name : "");
      if (name) XFree(name);
    }
  }
  if (data) XFree(data);
  return names;
}

XId CreateStandInDesktop(_XDisplay* display, int x, int y, int width, int height, uint32_t colour) {
  const Window root = DefaultRootWindow(display);
  const Window window = XCreateSimpleWindow(display, root, x, y, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), 0, 0, colour);
  // XClassHint wants non-const strings, though XSetClassHint only reads them.
  XClassHint hint{const_cast<char*>("desktop"), const_cast<char*>("StandInFileManager")};
  XSetClassHint(display, window, &hint);
  Atom desktopType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&desktopType), 1);
  XMapWindow(display, window);
  // What a window manager keeps: the managed clients, oldest first.
  Window clients[1] = {window};
  // Appending keeps the windows already listed, so a second desktop comes after the first.
  XChangeProperty(display, root, XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW, 32,
                  PropModeAppend, reinterpret_cast<unsigned char*>(clients), 1);
  // Waits until the server has handled everything, so that another connection sees the window and
  // its properties once this returns.
  XSync(display, False);
  return window;
}

StandInFileManager::StandInFileManager(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

StandInFileManager::~StandInFileManager() { Quit(); }

// Needs an open connection: check Connected() first, and don't call it after Quit.
XId StandInFileManager::AddDesktop(int x, int y, int width, int height, uint32_t colour) {
  return CreateStandInDesktop(display_, x, y, width, height, colour);
}

void StandInFileManager::Quit() {
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
}

double ScreenPixels::ShareUnlike(uint32_t background) const {
  if (rgb.empty()) return 0;
  size_t count = 0;
  // Each comparison adds 0 or 1. With a background of 0x404040, the pixels 0, 0x404040, 0xFF0000
  // and 0x00FF00 give 2 / 4 = 0.5.
  for (const uint32_t pixel : rgb) count += pixel != 0 && pixel != background;
  return static_cast<double>(count) / static_cast<double>(rgb.size());
}

double ScreenPixels::ShareChangedFrom(const ScreenPixels& other) const {
  // Pictures that can't be compared pixel by pixel count as wholly changed, and so does an empty
  // one.
  if (rgb.empty() || rgb.size() != other.rgb.size()) return 1;
  size_t count = 0;
  for (size_t i = 0; i < rgb.size(); ++i) count += rgb[i] != other.rgb[i];
  return static_cast<double>(count) / static_cast<double>(rgb.size());
}

bool ScreenPixels::WritePng(const std::filesystem::path& path) const {
  std::vector<uint8_t> bgra;
  for (const uint32_t pixel : rgb) {
    // Blue comes first in the bytes: 0x336699 becomes 99 66 33 FF. Alpha is set to opaque, as the
    // stored pixels have none.
    bgra.insert(bgra.end(), {static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 8),
                             static_cast<uint8_t>(pixel >> 16), 255});
  }
  return gd::WritePng(path, static_cast<UINT>(width), static_cast<UINT>(height), bgra.data(),
                      static_cast<size_t>(width) * 4);
}

// The rectangle must lie within the screen, or the server refuses it. A refused capture gives an
// empty result with zero width and height.
ScreenPixels ReadScreen(_XDisplay* display, int x, int y, int width, int height) {
  ScreenPixels pixels;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return pixels;
  pixels.width = width, pixels.height = height;
  pixels.rgb.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      pixels.rgb.push_back(static_cast<uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF));
    }
  }
  XDestroyImage(image);
  return pixels;
}

void SendClientMessage(_XDisplay* display, XId window, const char* type, long first) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, type, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = first;
  // With an empty event mask the message goes to the client that created the window. The remaining
  // four items are sent as 0.
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

}  // namespace gd::test
