// The floor a wallpaper frame is measured against: one plain full-screen
// textured pass in hand-written OpenGL, presented to a window covering the
// screen of the X server in DISPLAY, on the same kind of context the player
// draws with. Prints the CPU milliseconds per frame (the process's own CPU
// time, so the rasteriser's threads count) over a number of frames:
//   fullscreen_pass_bench [FRAMES]      (300 by default)

#include <epoxy/gl.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ScreenWindow.h"
#include "platform/renderer/GlContext.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return s(usage.ru_utime) + s(usage.ru_stime);
}

GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

constexpr const char* kVertex = R"(#version 330 core
out vec2 uv;
void main() {
  vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
  uv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
})";
constexpr const char* kFragment = R"(#version 330 core
in vec2 uv;
uniform sampler2D picture;
out vec4 colour;
void main() { colour = texture(picture, uv); })";

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  const auto screen = OpenScreenWindow("fullscreen_pass_bench");
  if (!screen) return 1;
  const auto width = static_cast<unsigned>(screen->width), height = static_cast<unsigned>(screen->height);
  gd::GlContext* context = screen->context.get();

  const GLuint program = glCreateProgram();
  glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertex));
  glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragment));
  glLinkProgram(program);
  glUseProgram(program);
  GLuint vertexArray = 0, texture = 0;
  glGenVertexArrays(1, &vertexArray);
  glBindVertexArray(vertexArray);
  // A picture of the screen's size, with something in it.
  std::vector<unsigned char> pixels(size_t{width} * height * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7 / 3);
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));

  // A few frames to settle, then the measured ones.
  for (int i = 0; i < 10; ++i) {
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    context->SwapBuffers();
  }
  glFinish();
  const double cpu0 = CpuSeconds();
  const auto wall0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    context->SwapBuffers();
  }
  glFinish();
  const double cpu = CpuSeconds() - cpu0;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  std::printf(
      "Raw full-screen textured pass at %ux%u: %.1f ms CPU per frame (%.1f ms wall), over %d "
      "frames\n",
      width, height, cpu * 1000 / frames, wall * 1000 / frames, frames);
  return 0;
}
