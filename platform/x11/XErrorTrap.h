#pragma once
// Catches the X errors of a few requests instead of letting Xlib's default
// handler end the process: windows of other clients may vanish at any time,
// so asking about them can fail. Traps nest; each restores the handler it
// replaced.

struct _XDisplay;

namespace gd {

class XErrorTrap {
 public:
  explicit XErrorTrap(_XDisplay* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Waits for the server to answer every request made so far and says
  // whether any of them failed since the trap was set.
  bool Failed();

 private:
  using AnyHandler = int (*)(_XDisplay*, void*);  // Xlib's handler type, stored opaquely

  _XDisplay* display_;
  AnyHandler previous_ = nullptr;
  int errorsBefore_ = 0;
};

// Keeps later X errors of the player's own connection from ending the
// process (they are reported on standard error instead). Process-wide, as
// Xlib's error handler is.
void InstallQuietXErrorHandler();

}  // namespace gd
