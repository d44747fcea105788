#pragma once
// A rectangle of the X screen in root window coordinates: a monitor, a
// window, the work area.

namespace gd {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  bool Contains(const ScreenRect& other) const {
    return !Empty() && other.x >= x && other.y >= y && other.x + other.width <= x + width &&
           other.y + other.height <= y + height;
  }
  ScreenRect Intersected(const ScreenRect& other) const;
  bool operator==(const ScreenRect&) const = default;
};

}  // namespace gd
