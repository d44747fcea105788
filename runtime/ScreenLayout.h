#pragma once
// How the frame goes onto the monitors. One scene spanning every monitor is
// rendered at the window's size and shown as it is. One scene per monitor is
// rendered once, at the largest monitor's size, and copied into each
// monitor's rectangle; a monitor of another shape takes its copy by the
// picture position: stretched, cropped to fill it, or fitted with bars.

#include <vector>

#include "platform/renderer/PresentCopies.h"
#include "runtime/RenderContext.h"

namespace gd {

struct ScreenLayout {
  UINT width = 0, height = 0;       // the back buffer's size; 0: the window's
  std::vector<PresentCopy> copies;  // none: the back buffer fills the window
  bool clear = false;               // the copies leave part of the window uncovered

  bool operator==(const ScreenLayout&) const = default;
};

// `monitors` in window pixels (y down). With `span`, with no monitor, or
// with one monitor covering the window, the layout is the plain one (the
// back buffer at the window's size, no copies). Monitors showing the same
// rectangle (clones) get one copy.
ScreenLayout LayoutScreens(const std::vector<RECT>& monitors, int windowWidth, int windowHeight,
                           bool span, PicturePosition mode);

// The copies of `layout` that land on `monitor` (window pixels): those whose
// destination's centre lies on it. A monitor of a scene of its own takes
// these from that scene's frame.
std::vector<PresentCopy> CopiesOnto(const ScreenLayout& layout, const RECT& monitor);

}  // namespace gd
