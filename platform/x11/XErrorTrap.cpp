#include "platform/x11/XErrorTrap.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace gd {
namespace {

// Errors counted since the process started; traps compare before and after.
int errorCount = 0;

int CountError(Display*, XErrorEvent*) {
  ++errorCount;
  return 0;
}

int ReportError(Display* display, XErrorEvent* error) {
  char text[128];
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "glimmerdeck: X error ignored: %s (request %d)\n", text, error->request_code);
  return 0;
}

}  // namespace

XErrorTrap::XErrorTrap(_XDisplay* display) : display_(display) {
  XSync(display_, False);  // earlier requests' errors belong to whoever made them
  errorsBefore_ = errorCount;
  previous_ = reinterpret_cast<AnyHandler>(XSetErrorHandler(CountError));
}

XErrorTrap::~XErrorTrap() {
  XSync(display_, False);
  XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
}

bool XErrorTrap::Failed() {
  XSync(display_, False);
  return errorCount != errorsBefore_;
}

void InstallQuietXErrorHandler() {
  XSetErrorHandler(ReportError);
}

}  // namespace gd
