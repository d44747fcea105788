#include "platform/renderer/PresentCopies.h"

namespace gd {

bool PresentCopy::operator==(const PresentCopy& other) const {
  auto same = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  return same(source, other.source) && same(destination, other.destination);
}

void CopyBackBuffer(GLuint readFramebuffer, UINT readWidth, UINT readHeight, UINT sourceWidth, UINT sourceHeight,
                  int windowHeight, std::span<const PresentCopy> copies, bool clear) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  if (clear) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  auto scaleX = [&](LONG x) {
    return sourceWidth == readWidth ? x : static_cast<LONG>(static_cast<int64_t>(x) * readWidth / sourceWidth);
  };
  auto scaleY = [&](LONG y) {
    return sourceHeight == readHeight ? y : static_cast<LONG>(static_cast<int64_t>(y) * readHeight / sourceHeight);
  };
  // The window's rows run bottom to top: each copy is flipped here. A copy
  // of the source's own size is a plain copy; only a scaled one is filtered.
  for (const PresentCopy& copy : copies) {
    const RECT s{scaleX(copy.source.left), scaleY(copy.source.top), scaleX(copy.source.right),
                 scaleY(copy.source.bottom)};
    const RECT& d = copy.destination;
    const bool sameSize = s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top;
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, windowHeight - d.top, d.right,
                      windowHeight - d.bottom, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
  }
}

}  // namespace gd
