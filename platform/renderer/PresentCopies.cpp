/*
 * Puts parts of the back buffer on the window's framebuffer, by a framebuffer blit or by drawing a
 * textured quad. Copy goes through the window parts to write and, inside each, through the copies,
 * and picks the way by comparing the scaled source size with the destination size. DrawScaled sets
 * up its GL state on the first scaled copy of a Copy call, noted in drawStateSet_; later ones in
 * that call change only the two rectangle uniforms. Both ways turn the rows over, since the
 * rectangles count y downwards and GL counts window rows upwards.
 */
#include "platform/renderer/PresentCopies.h"

#include <algorithm>

namespace gd {

bool PresentCopy::operator==(const PresentCopy& other) const {
  auto same = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  return same(source, other.source) && same(destination, other.destination);
}

namespace {

// The texture unit the scaled copy samples from: the one texture uploads use,
// so the drawing stages' bindings stay as the device applied them.
constexpr GLuint kCopyUnit = 15;

// One quad over the destination rectangle, given in clip coordinates, reading
// the source rectangle in texture coordinates; the corners come from the
// vertex number, so the quad needs no vertex buffer.
constexpr const char* kVertexSource = R"(#version 330 core
uniform vec4 uSource;
uniform vec4 uDestination;
out vec2 vPlace;
void main() {
  vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
  vPlace = mix(uSource.xy, uSource.zw, corner);
  gl_Position = vec4(mix(uDestination.xy, uDestination.zw, corner), 0.0, 1.0);
}
)";

constexpr const char* kFragmentSource = R"(#version 330 core
uniform sampler2D uPicture;
in vec2 vPlace;
out vec4 fragColor;
void main() { fragColor = texture(uPicture, vPlace); }
)";

GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

}  // namespace

PresentCopier::PresentCopier() {
  const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexSource);
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentSource);
  program_ = glCreateProgram();
  glAttachShader(program_, vertex);
  glAttachShader(program_, fragment);
  glLinkProgram(program_);
  // A shader that is still attached is only marked for deletion, so detaching first lets the
  // deletes below free both at once.
  glDetachShader(program_, vertex);
  glDetachShader(program_, fragment);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  sourceAt_ = glGetUniformLocation(program_, "uSource");
  destinationAt_ = glGetUniformLocation(program_, "uDestination");
  // glUniform1i writes to the program in use. The unit is stored in the program, so setting it
  // once here is enough.
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "uPicture"), static_cast<GLint>(kCopyUnit));
  glGenVertexArrays(1, &vertexArray_);
  // A bound sampler object overrides the texture's own filter and wrap settings, so the back
  // buffer's texture is left as it was. Clamping keeps linear filtering at the picture's border
  // from mixing in the opposite edge, as repeating would.
  glGenSamplers(1, &sampler_);
  glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

PresentCopier::~PresentCopier() {
  glDeleteSamplers(1, &sampler_);
  glDeleteVertexArrays(1, &vertexArray_);
  glDeleteProgram(program_);
}

void PresentCopier::Copy(GLuint readFramebuffer, GLuint readTexture, UINT readWidth, UINT readHeight, UINT sourceWidth,
                         UINT sourceHeight, int windowWidth, int windowHeight, std::span<const PresentCopy> copies,
                         bool clear, std::span<const RECT> within) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Clears and draws obey the colour mask, so one left by earlier drawing would hold back channels
  // here.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  // Example: with a source 800 wide and a texture 400 wide, x = 101 becomes 101 * 400 / 800 = 50,
  // rounded down. The product is taken in 64 bits so it cannot overflow. Rectangles that share an
  // edge still share it after scaling.
  auto scaleX = [&](LONG x) {
    return sourceWidth == readWidth ? x : static_cast<LONG>(static_cast<int64_t>(x) * readWidth / sourceWidth);
  };
  auto scaleY = [&](LONG y) {
    return sourceHeight == readHeight ? y : static_cast<LONG>(static_cast<int64_t>(y) * readHeight / sourceHeight);
  };
  const RECT window{0, 0, windowWidth, windowHeight};
  const std::span<const RECT> parts = within.empty() ? std::span(&window, 1) : within;
  // The scissor narrows clears and scaled copies to a part; a copy of the
  // same size is made of the part alone.
  bool scissor = !within.empty();
  if (scissor) {
    glEnable(GL_SCISSOR_TEST);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  // Switches the test only when it changes. With no parts given it stays off throughout.
  auto setScissor = [&](bool on) {
    if (within.empty() || on == scissor) return;
    if (on) {
      glEnable(GL_SCISSOR_TEST);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    scissor = on;
  };
  // Other code may have changed the GL state since the last call, and the texture to read may be
  // another one.
  drawStateSet_ = false;
  for (const RECT& part : parts) {
    // The window's rows run bottom to top: so does its scissor box.
    if (!within.empty()) {
      // Example: in a window 600 high, a part from top 10 to bottom 50 gets a box starting at y =
      // 550 and 40 high.
      glScissor(part.left, windowHeight - part.bottom, part.right - part.left, part.bottom - part.top);
    }
    if (clear) {
      setScissor(true);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    for (const PresentCopy& copy : copies) {
      const RECT& d = copy.destination;
      const RECT c{std::max(d.left, part.left), std::max(d.top, part.top), std::min(d.right, part.right),
                   std::min(d.bottom, part.bottom)};
      // An empty overlap has to be skipped: a blit accepts reversed rectangles and would still
      // write pixels.
      if (c.right <= c.left || c.bottom <= c.top) continue;
      const RECT s{scaleX(copy.source.left), scaleY(copy.source.top), scaleX(copy.source.right),
                   scaleY(copy.source.bottom)};
      const bool sameSize = s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top;
      if (sameSize) {
        // The window's rows run bottom to top: the copy is flipped.
        const LONG x = s.left + c.left - d.left, y = s.top + c.top - d.top;
        setScissor(false);
        // The source start moves by as much as the part cuts off: with s.left 100, d.left 20 and
        // c.left 50, reading starts at x = 130. Giving the larger window y first is what turns the
        // rows over.
        glBlitFramebuffer(x, y, x + c.right - c.left, y + c.bottom - c.top, c.left, windowHeight - c.top, c.right,
                          windowHeight - c.bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      } else {
        setScissor(true);
        DrawScaled(readTexture, readWidth, readHeight, s, d, windowWidth, windowHeight);
      }
    }
  }
  // Left bound, the sampler would go on overriding the settings of the next texture used on this
  // unit.
  if (drawStateSet_) {
    glBindSampler(kCopyUnit, 0);
    glActiveTexture(GL_TEXTURE0 + kCopyUnit);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
}

// Uses the scaled copy's program and unit with no texture bound, so this draw replaces the one
// that read the source. The 1 × 1 viewport keeps it to a single pixel.
void PresentCopier::ForgetSource() {
  glUseProgram(program_);
  glBindVertexArray(vertexArray_);
  glActiveTexture(GL_TEXTURE0 + kCopyUnit);
  glBindTexture(GL_TEXTURE_2D, 0);
  glViewport(0, 0, 1, 1);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void PresentCopier::DrawScaled(GLuint readTexture, UINT readWidth, UINT readHeight, const RECT& source,
                               const RECT& destination, int windowWidth, int windowHeight) {
  if (!drawStateSet_) {
    glUseProgram(program_);
    glBindVertexArray(vertexArray_);
    glActiveTexture(GL_TEXTURE0 + kCopyUnit);
    glBindTexture(GL_TEXTURE_2D, readTexture);
    glBindSampler(kCopyUnit, sampler_);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // The clip y computed below grows upwards, which relies on this origin.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glViewport(0, 0, windowWidth, windowHeight);
    drawStateSet_ = true;
  }
  const auto w = static_cast<float>(readWidth), h = static_cast<float>(readHeight);
  glUniform4f(sourceAt_, static_cast<float>(source.left) / w, static_cast<float>(source.top) / h,
              static_cast<float>(source.right) / w, static_cast<float>(source.bottom) / h);
  // Window rows run bottom to top: the rectangle's top is the larger clip y.
  const auto x = [&](LONG v) { return 2.0f * static_cast<float>(v) / static_cast<float>(windowWidth) - 1.0f; };
  // Example: in a window 600 high, v = 150 gives 1 - 300 / 600 = 0.5, and v = 600 gives -1, the
  // bottom edge.
  const auto y = [&](LONG v) { return 1.0f - 2.0f * static_cast<float>(v) / static_cast<float>(windowHeight); };
  glUniform4f(destinationAt_, x(destination.left), y(destination.top), x(destination.right), y(destination.bottom));
  // Vertex numbers 0 to 3 give the corners (0,0), (1,0), (0,1) and (1,1), which a strip joins into
  // two triangles.
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace gd
