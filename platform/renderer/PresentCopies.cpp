#include "platform/renderer/PresentCopies.h"

#include <algorithm>
#include <string>

#include "platform/renderer/FixedFunction.h"

namespace gd {
namespace {

// The overlay samples through a unit the device's stages never use, so
// their textures and samplers stay as the device left them.
constexpr GLuint kOverlayUnit = 7;

constexpr const char* kVertexSource = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  // The device's clip origin is the upper left, so y = -1 is the window's
  // top row, where the texture's first row goes.
  vUv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kFragmentSource = R"(#version 330 core
uniform sampler2D uOverlay;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(uOverlay, vUv); }
)";

}  // namespace

bool PresentCopy::operator==(const PresentCopy& other) const {
  auto same = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  return same(source, other.source) && same(destination, other.destination);
}

PresentCopies::~PresentCopies() {
  if (program_) glDeleteProgram(program_);
  if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
}

void PresentCopies::Copy(GLuint readFramebuffer, int windowHeight,
                         std::span<const PresentCopy> copies, bool clear) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  if (clear) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // The window's rows run bottom to top: each copy is flipped here. A copy
  // of the source's own size is a plain copy; only a scaled one is filtered.
  for (const PresentCopy& copy : copies) {
    const RECT& s = copy.source;
    const RECT& d = copy.destination;
    const bool sameSize =
        s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top;
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, windowHeight - d.top, d.right,
                      windowHeight - d.bottom, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
  }
}

void PresentCopies::DrawOverlay(GLuint texture, const RECT& area, bool smooth, int windowWidth,
                                int windowHeight, GLuint restoreVertexArray) {
  if (!program_) {
    program_ = BuildProgram(kVertexSource, kFragmentSource, nullptr);
    if (!program_) return;
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "uOverlay"), static_cast<GLint>(kOverlayUnit));
    glGenVertexArrays(1, &vertexArray_);
  }
  const int left = std::clamp(static_cast<int>(area.left), 0, windowWidth);
  const int right = std::clamp(static_cast<int>(area.right), left, windowWidth);
  const int top = std::clamp(static_cast<int>(area.top), 0, windowHeight);
  const int bottom = std::clamp(static_cast<int>(area.bottom), top, windowHeight);
  if (right == left || bottom == top) return;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, windowWidth, windowHeight);
  glEnable(GL_SCISSOR_TEST);
  glScissor(left, windowHeight - bottom, right - left, bottom - top);
  glUseProgram(program_);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0 + kOverlayUnit);
  glBindTexture(GL_TEXTURE_2D, texture);
  const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindVertexArray(vertexArray_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(restoreVertexArray);
}

}  // namespace gd
