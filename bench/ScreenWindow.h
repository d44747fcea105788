#pragma once
// A window over the whole X screen, of the visual the player's own window
// gets, with a GL context on it: what the window benchmarks draw on.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/renderer/GlContext.h"

struct ScreenWindow {
  ScreenWindow() = default;
  ScreenWindow(const ScreenWindow&) = delete;
  ScreenWindow& operator=(const ScreenWindow&) = delete;
  // The context goes first, then the window, then the connection.
  ~ScreenWindow() {
    context.reset();
    if (window) XDestroyWindow(display, window);
    if (display) XCloseDisplay(display);
  }

  Display* display = nullptr;
  Window window = 0;
  int width = 0, height = 0;
  std::unique_ptr<gd::GlContext> context;  // made current
};

// Opens the display and the window, mapped, with its context current; null,
// said on stderr with `name` in front, when that cannot be done.
inline std::unique_ptr<ScreenWindow> OpenScreenWindow(const char* name) {
  auto out = std::make_unique<ScreenWindow>();
  Display* display = out->display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "%s: no X display\n", name);
    return nullptr;
  }
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
  XVisualInfo wanted{};
  wanted.visualid = gd::GlContext::WindowVisual(display);
  int count = 0;
  XVisualInfo* info = wanted.visualid ? XGetVisualInfo(display, VisualIDMask, &wanted, &count) : nullptr;
  ::Visual* visual = info ? info->visual : DefaultVisual(display, screen);
  XSetWindowAttributes attributes{};
  attributes.colormap = XCreateColormap(display, RootWindow(display, screen), visual, AllocNone);
  const Window window = XCreateWindow(
      display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
      info ? info->depth : DefaultDepth(display, screen), InputOutput, visual, CWColormap | CWBorderPixel, &attributes);
  if (info) XFree(info);
  out->window = window;
  XMapWindow(display, window);
  XSync(display, False);
  std::string error;
  out->context = gd::GlContext::CreateForWindow(display, window, &error);
  if (!out->context) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return nullptr;
  }
  out->context->MakeCurrent();
  out->width = width, out->height = height;
  return out;
}
