#pragma once
// The player window, of class and name "QMWManager", in one of three places:
// - a child of the desktop window, covering it and kept above its siblings;
// - on the bare root (no desktop window): a top-level window of type
//   _NET_WM_WINDOW_TYPE_DESKTOP covering the screen, below all others, on
//   every workspace, skipped by taskbars and pagers;
// - an ordinary resizable top-level window, of class "QMWPreview": a
//   preview, which other players neither close nor send messages to.
// The window follows the desktop window's size; the device notices the new
// size at its next frame and goes through loss and reset.

#include <vector>

#include "desktop/XDisplay.h"

namespace gd {

enum class PlayerPlacement { DesktopChild, DesktopTopLevel, Ordinary };

class PlayerWindow {
 public:
  // Creates the window over `desktop` (DesktopChild, or DesktopTopLevel when
  // `desktop` is the root), or an ordinary window when `ordinary` is set.
  // The window has `visual` (an X visual id) when it is not 0, and its
  // parent's otherwise. Throws std::runtime_error when the desktop window is
  // gone.
  PlayerWindow(_XDisplay* display, XWindow desktop, bool ordinary, unsigned long visual = 0);
  ~PlayerWindow();
  PlayerWindow(const PlayerWindow&) = delete;
  PlayerWindow& operator=(const PlayerWindow&) = delete;

  XWindow Id() const { return window_; }
  XWindow Desktop() const { return desktop_; }
  // The visual asked for at creation; 0 for the parent's.
  unsigned long Visual() const { return visual_; }
  PlayerPlacement Placement() const { return placement_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  void Show();
  void Hide();
  // Per frame: a desktop child goes back to the top of its siblings, a
  // top-level desktop window back to the bottom of the stack.
  void KeepInPlace();
  // A window on the root stays above these (the desktop windows of a file
  // manager that makes one per monitor) instead of going below all others.
  void StayAbove(std::vector<XWindow> windows);
  // The desktop window now has this size: cover it again.
  void FollowDesktop(int width, int height);
  // The window was destroyed from outside (its desktop went away); nothing
  // is left to destroy.
  void Forget() { window_ = 0; }

 private:
  void SetDesktopHints();

  _XDisplay* display_;
  XWindow desktop_;
  XWindow window_ = 0;
  unsigned long visual_;
  unsigned long colormap_ = 0;  // ours, for a visual of our choice
  PlayerPlacement placement_;
  int width_ = 0, height_ = 0;
  std::vector<XWindow> above_;
};

}  // namespace gd
