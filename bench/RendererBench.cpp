// The renderer's cost against hand-written OpenGL doing the same work.
//
// Each workload runs twice on a headless 1280×720 device: once through
// IDirect3DDevice9, once as plain GL calls on a context made by a device of
// its own (so the two never share GL state). Every batch ends with glFinish,
// so the rasteriser's work (llvmpipe runs it on the CPU) counts in both.
//
//  Sprites     1,000 DrawPrimitive calls of a 16×16 textured pre-transformed
//              quad, alternating two textures and toggling alpha blending on
//              every draw, as sprite drawing does.
//  FullScreen  one 1280×720 textured quad per batch, as a background pass.
//
// Before the runs, each workload is drawn once both ways and the two images
// are compared, so the raw GL path is known to do the device's work. After
// the runs, the device's overhead over raw GL is printed per workload.
//
// Wall-clock figures on a shared 2-core machine drift; repetitions in random
// order with medians steady them:
//   renderer_bench --benchmark_min_time=0.5 --benchmark_repetitions=5
//                  --benchmark_enable_random_interleaving=true
// Instruction counts do not drift; for them (LP_NUM_THREADS=0 rasterises on
// the calling thread, so the rasteriser's work is counted too):
//   LP_NUM_THREADS=0 valgrind --tool=callgrind --collect-atstart=no
//     --toggle-collect='*TimedBatches*' renderer_bench --skip_parity
//     --iterations=2 --benchmark_filter='^Sprites/Device/'

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/renderer/Device.h"
#include "platform/renderer/Direct3D9.h"

namespace {

using gd::ComPtr;

constexpr UINT kWidth = 1280;
constexpr UINT kHeight = 720;
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct ScreenVertex {  // kFvf
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

enum class Path { Device, RawGl };

struct Workload {
  const char* name;
  UINT draws;           // draw calls per batch, one quad each
  float quadSize;       // 0: the whole target
  UINT textureWidth;
  UINT textureHeight;
  bool alternate;       // alternate two textures and toggle blending every draw
};

constexpr Workload kSprites{"Sprites", 1000, 16.0f, 64, 64, true};
constexpr Workload kFullScreen{"FullScreen", 1, 0.0f, kWidth, kHeight, false};
constexpr std::array<const Workload*, 2> kWorkloads{&kSprites, &kFullScreen};

// Quads as four-vertex strips, laid out on a grid across the target.
std::vector<ScreenVertex> QuadVertices(const Workload& w) {
  std::vector<ScreenVertex> vertices;
  vertices.reserve(size_t{w.draws} * 4);
  for (UINT i = 0; i < w.draws; ++i) {
    float x0 = 0.0f, y0 = 0.0f, x1 = static_cast<float>(kWidth), y1 = static_cast<float>(kHeight);
    if (w.quadSize > 0.0f) {
      x0 = 8.0f + static_cast<float>(i % 50) * 25.0f;
      y0 = 8.0f + static_cast<float>(i / 50) * 35.0f;
      x1 = x0 + w.quadSize;
      y1 = y0 + w.quadSize;
    }
    // Sprites are tinted and translucent; the background is opaque white.
    const D3DCOLOR colour = w.quadSize > 0.0f ? 0xC0000000u | ((i * 0x2F1D3Bu) & 0xFFFFFFu) | 0x404040u
                                              : 0xFFFFFFFFu;
    vertices.push_back({x0, y1, 0.0f, 1.0f, colour, 0.0f, 1.0f});
    vertices.push_back({x0, y0, 0.0f, 1.0f, colour, 0.0f, 0.0f});
    vertices.push_back({x1, y1, 0.0f, 1.0f, colour, 1.0f, 1.0f});
    vertices.push_back({x1, y0, 0.0f, 1.0f, colour, 1.0f, 0.0f});
  }
  return vertices;
}

// Texels as D3DCOLOR, that is bytes B, G, R, A: two distinct patterns with
// varying alpha.
std::vector<D3DCOLOR> Texels(UINT width, UINT height, UINT pattern) {
  std::vector<D3DCOLOR> texels(size_t{width} * height);
  for (UINT y = 0; y < height; ++y) {
    for (UINT x = 0; x < width; ++x) {
      const UINT r = pattern ? ((x / 8 + y / 8) % 2) * 255 : (x * 255) / std::max(width - 1, 1u);
      const UINT g = (y * 255) / std::max(height - 1, 1u);
      const UINT b = pattern ? 64 : 192;
      const UINT a = 128 + ((x + y) % 128);
      texels[size_t{y} * width + x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return texels;
}

GLuint Compile(GLenum type, const char* source, std::string* error) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    *error = std::string("raw GL shader: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// The raw path's program: screen-space positions to clip space with the same
// pixel-centre offsets as the device, and texture × vertex colour.
constexpr const char* kRawVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aTexCoord;
uniform vec2 uTargetSize;
out vec4 vColour;
out vec2 vTexCoord;
void main() {
  vec2 ndc = vec2((aPosition.x + 0.5) / uTargetSize.x * 2.0 - 1.0,
                  1.0 - (aPosition.y + 0.49609375) / uTargetSize.y * 2.0);
  gl_Position = vec4(ndc, aPosition.z, 1.0);
  vColour = aColour;
  vTexCoord = aTexCoord;
}
)";

constexpr const char* kRawFragmentShader = R"(#version 330 core
in vec4 vColour;
in vec2 vTexCoord;
uniform sampler2D uTexture;
out vec4 fragColour;
void main() {
  fragColour = clamp(texture(uTexture, vTexCoord) * vColour, 0.0, 1.0);
}
)";

// One workload on one path, with a headless device of its own. Only one
// scene lives at a time, so its context is the current one.
class Scene {
 public:
  Scene(const Workload& workload, Path path) : workload_(workload), path_(path) {
    d3d_ = ComPtr<IDirect3D9>(Direct3DCreate9(D3D_SDK_VERSION));
    if (!d3d_) {
      error_ = "Direct3DCreate9 failed";
      return;
    }
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = kWidth;
    pp.BackBufferHeight = kHeight;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = 0;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = FALSE;
    if (d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, 0, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                           device_.Put()) != S_OK) {
      error_ = "CreateDevice failed: " + d3d_->LastError();
      return;
    }
    vertices_ = QuadVertices(workload_);
    if (path_ == Path::Device) {
      CreateDeviceResources();
    } else {
      CreateRawResources();
    }
  }

  ~Scene() {
    if (program_) glDeleteProgram(program_);
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (sampler_) glDeleteSamplers(1, &sampler_);
    glDeleteTextures(2, textures_.data());
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (target_) glDeleteTextures(1, &target_);
  }

  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

  void Clear(D3DCOLOR colour) {
    if (path_ == Path::Device) {
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
    } else {
      glClearColor(static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                   static_cast<float>((colour >> 8) & 0xFF) / 255.0f, static_cast<float>(colour & 0xFF) / 255.0f,
                   static_cast<float>(colour >> 24) / 255.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
  }

  // One batch of the workload's draws, without waiting for them.
  void DrawBatch() {
    if (path_ == Path::Device) {
      DrawDeviceBatch();
    } else {
      DrawRawBatch();
    }
  }

  // The target's pixels as D3DCOLOR, rows top to bottom.
  std::vector<D3DCOLOR> ReadPixels() {
    std::vector<D3DCOLOR> pixels(size_t{kWidth} * kHeight);
    if (path_ == Path::Device) {
      ComPtr<IDirect3DSurface9> backBuffer, copy;
      device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Put());
      device_->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, copy.Put(),
                                           nullptr);
      if (!backBuffer || !copy || device_->GetRenderTargetData(backBuffer.Get(), copy.Get()) != S_OK) return {};
      D3DLOCKED_RECT locked;
      copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
      for (UINT y = 0; y < kHeight; ++y) {
        std::memcpy(&pixels[size_t{y} * kWidth],
                    static_cast<const uint8_t*>(locked.pBits) + size_t{y} * static_cast<size_t>(locked.Pitch),
                    size_t{kWidth} * 4);
      }
      copy->UnlockRect();
    } else {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
      glPixelStorei(GL_PACK_ALIGNMENT, 4);
      glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    }
    return pixels;
  }

 private:
  void CreateDeviceResources() {
    for (UINT t = 0; t < 2; ++t) {
      auto& texture = deviceTextures_[t];
      if (device_->CreateTexture(workload_.textureWidth, workload_.textureHeight, 1, 0, D3DFMT_A8R8G8B8,
                                 D3DPOOL_MANAGED, texture.Put(), nullptr) != S_OK) {
        error_ = "CreateTexture failed";
        return;
      }
      const auto texels = Texels(workload_.textureWidth, workload_.textureHeight, t);
      D3DLOCKED_RECT locked;
      texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD);
      for (UINT y = 0; y < workload_.textureHeight; ++y) {
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t{y} * static_cast<size_t>(locked.Pitch),
                    &texels[size_t{y} * workload_.textureWidth], size_t{workload_.textureWidth} * 4);
      }
      texture->UnlockRect(0);
    }
    const auto bytes = static_cast<UINT>(vertices_.size() * sizeof(ScreenVertex));
    if (device_->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED, deviceVertices_.Put(),
                                    nullptr) != S_OK) {
      error_ = "CreateVertexBuffer failed";
      return;
    }
    void* data = nullptr;
    deviceVertices_->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices_.data(), bytes);
    deviceVertices_->Unlock();

    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device_->SetFVF(kFvf);
    device_->SetStreamSource(0, deviceVertices_.Get(), 0, sizeof(ScreenVertex));
  }

  void CreateRawResources() {
    // The device made its context current and left its own objects bound;
    // everything the raw path relies on is set here.
    glGenTextures(1, &target_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, target_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      error_ = "raw GL framebuffer incomplete";
      return;
    }
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    for (UINT t = 0; t < 2; ++t) {
      const auto texels = Texels(workload_.textureWidth, workload_.textureHeight, t);
      glGenTextures(1, &textures_[t]);
      glBindTexture(GL_TEXTURE_2D, textures_[t]);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(workload_.textureWidth),
                   static_cast<GLsizei>(workload_.textureHeight), 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    glGenSamplers(1, &sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindSampler(0, sampler_);

    const GLuint vertex = Compile(GL_VERTEX_SHADER, kRawVertexShader, &error_);
    const GLuint fragment = vertex ? Compile(GL_FRAGMENT_SHADER, kRawFragmentShader, &error_) : 0;
    if (!fragment) {
      if (vertex) glDeleteShader(vertex);
      return;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
      error_ = "raw GL program failed to link";
      return;
    }
    glUseProgram(program_);
    glUniform2f(glGetUniformLocation(program_, "uTargetSize"), static_cast<float>(kWidth),
                static_cast<float>(kHeight));
    glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);

    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(ScreenVertex)),
                 vertices_.data(), GL_STATIC_DRAW);
    constexpr auto kStride = static_cast<GLsizei>(sizeof(ScreenVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, kStride, reinterpret_cast<const void*>(16));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(20));
    if (glGetError() != GL_NO_ERROR) error_ = "raw GL setup raised a GL error";
  }

  void DrawDeviceBatch() {
    IDirect3DDevice9* device = device_.Get();
    for (UINT i = 0; i < workload_.draws; ++i) {
      const UINT odd = workload_.alternate ? i & 1u : 0u;
      device->SetTexture(0, deviceTextures_[odd].Get());
      if (workload_.alternate) device->SetRenderState(D3DRS_ALPHABLENDENABLE, odd);
      device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4 * i, 2);
    }
  }

  void DrawRawBatch() {
    for (UINT i = 0; i < workload_.draws; ++i) {
      const UINT odd = workload_.alternate ? i & 1u : 0u;
      glBindTexture(GL_TEXTURE_2D, textures_[odd]);
      if (workload_.alternate) odd ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
      glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(4 * i), 4);
    }
  }

  const Workload& workload_;
  Path path_;
  std::string error_;
  std::vector<ScreenVertex> vertices_;

  ComPtr<IDirect3D9> d3d_;
  ComPtr<IDirect3DDevice9> device_;
  std::array<ComPtr<IDirect3DTexture9>, 2> deviceTextures_;
  ComPtr<IDirect3DVertexBuffer9> deviceVertices_;

  GLuint target_ = 0, framebuffer_ = 0, program_ = 0, vertexArray_ = 0, buffer_ = 0, sampler_ = 0;
  std::array<GLuint, 2> textures_{};
};

constexpr D3DCOLOR kClearColour = 0xFF102030;

// The scene of the benchmark running now. A benchmark's function is called
// several times (to size its iteration count, then per repetition); the
// scene is kept between calls and replaced when another benchmark starts.
struct CurrentScene {
  std::unique_ptr<Scene> scene;
  const Workload* workload = nullptr;
  Path path = Path::Device;
};
CurrentScene g_current;

Scene& SceneFor(const Workload& workload, Path path) {
  if (!g_current.scene || g_current.workload != &workload || g_current.path != path) {
    g_current.scene.reset();  // one device at a time
    g_current.scene = std::make_unique<Scene>(workload, path);
    g_current.workload = &workload;
    g_current.path = path;
    if (g_current.scene->Ok()) {
      // Programs and the rasteriser's shader variants are built on first
      // use; do that outside the timed batches.
      g_current.scene->Clear(kClearColour);
      g_current.scene->DrawBatch();
      glFinish();
    }
  }
  return *g_current.scene;
}

// The timed loop, kept out of line so a profiler can count it alone
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*TimedBatches*').
[[gnu::noinline]] void TimedBatches(benchmark::State& state, Scene& scene) {
  for (auto _ : state) {
    scene.DrawBatch();
    glFinish();
  }
}

void RunBatches(benchmark::State& state, const Workload& workload, Path path) {
  Scene& scene = SceneFor(workload, path);
  if (!scene.Ok()) {
    state.SkipWithError(scene.Error().c_str());
    return;
  }
  TimedBatches(state, scene);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(workload.draws));
  state.counters["draws_per_batch"] = static_cast<double>(workload.draws);
}

const char* PathName(Path path) { return path == Path::Device ? "Device" : "RawGL"; }

// Draws each workload once both ways from the same cleared target and
// compares the images, so the raw path is known to do the same work.
bool CheckParity() {
  bool same = true;
  for (const Workload* workload : kWorkloads) {
    std::vector<D3DCOLOR> images[2];
    for (const Path path : {Path::Device, Path::RawGl}) {
      Scene scene(*workload, path);
      if (!scene.Ok()) {
        std::fprintf(stderr, "%s/%s: %s\n", workload->name, PathName(path), scene.Error().c_str());
        return false;
      }
      scene.Clear(kClearColour);
      scene.DrawBatch();
      images[path == Path::Device ? 0 : 1] = scene.ReadPixels();
    }
    const auto& device = images[0];
    const auto& raw = images[1];
    size_t differing = 0, drawn = 0;
    int largest = 0;
    for (size_t i = 0; i < device.size() && i < raw.size(); ++i) {
      if (raw[i] != kClearColour) ++drawn;
      if (device[i] == raw[i]) continue;
      ++differing;
      for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((device[i] >> shift) & 0xFF), b = static_cast<int>((raw[i] >> shift) & 0xFF);
        largest = std::max(largest, std::abs(a - b));
      }
    }
    const bool ok = device.size() == raw.size() && !device.empty() && drawn > 0 && largest <= 1;
    std::fprintf(stderr, "parity %-10s device vs raw GL: %zu of %zu pixels differ (largest channel difference %d), "
                         "%zu pixels drawn: %s\n",
                 workload->name, differing, raw.size(), largest, drawn, ok ? "same work" : "MISMATCH");
    same = same && ok;
  }
  return same;
}

// The console report, followed by the device's overhead over raw GL for
// each workload, from the median real time per batch of each benchmark.
class OverheadReporter : public benchmark::ConsoleReporter {
 public:
  // Colour only on a terminal, so a log or a pipe gets plain text.
  OverheadReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Iteration) {
        times_[name].push_back(NanosecondsPerBatch(run));
      } else if (run.aggregate_name == "median") {
        medians_[name] = NanosecondsPerBatch(run);
      }
    }
  }

  void Finalize() override {
    benchmark::ConsoleReporter::Finalize();
    auto& out = GetOutputStream();
    char line[256];
    out << "\nDevice overhead over raw GL (median real time per batch, glFinish included):\n";
    for (const Workload* workload : kWorkloads) {
      const std::string base = workload->name;
      const double device = Median(base + "/Device"), raw = Median(base + "/RawGL");
      if (device <= 0.0 || raw <= 0.0) continue;
      const double draws = workload->draws;
      std::snprintf(line, sizeof line, "  %-10s device %10.1f ns/draw   raw GL %10.1f ns/draw   overhead %+6.1f%%\n",
                    workload->name, device / draws, raw / draws, 100.0 * (device - raw) / raw);
      out << line;
    }
  }

 private:
  static double NanosecondsPerBatch(const Run& run) {
    return run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
  }

  double Median(const std::string& name) {
    if (const auto found = medians_.find(name); found != medians_.end()) return found->second;
    auto found = times_.find(name);
    if (found == times_.end() || found->second.empty()) return 0.0;
    auto values = found->second;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
  }

  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, double> medians_;
};

// Flags of this program, taken out of argv before the library reads it:
//   --skip_parity     skip the image comparison (for profiling runs)
//   --iterations=N    a fixed number of batches per run (for profiling runs)
struct Options {
  bool parity = true;
  long iterations = 0;
};

Options TakeOptions(int* argc, char** argv) {
  Options options;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--skip_parity") {
      options.parity = false;
    } else if (argument.rfind("--iterations=", 0) == 0) {
      options.iterations = std::strtol(argument.c_str() + 13, nullptr, 10);
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = TakeOptions(&argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (options.parity && !CheckParity()) {
    std::fprintf(stderr, "warning: the raw GL path does not match the device's output\n");
  }
  for (const Workload* workload : kWorkloads) {
    for (const Path path : {Path::Device, Path::RawGl}) {
      const std::string name = std::string(workload->name) + "/" + PathName(path);
      auto* registered = benchmark::RegisterBenchmark(
          name.c_str(), [workload, path](benchmark::State& state) { RunBatches(state, *workload, path); });
      registered->UseRealTime()->Unit(benchmark::kMicrosecond);
      if (options.iterations > 0) registered->Iterations(options.iterations);
    }
  }
  OverheadReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  g_current.scene.reset();
  benchmark::Shutdown();
  return 0;
}
