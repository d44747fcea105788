/*
 * Picks GLX or EGL for a new context, and holds the feature check and driver pinning for the
 * implementations. The check asks about the current context, so MakeCurrent has to come first.
 */
#include "platform/renderer/GlContext.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>

#include <string_view>

#include "platform/renderer/EglContext.h"
#include "platform/renderer/GlxContext.h"

namespace gd {

std::unique_ptr<GlContext> GlContext::CreateHeadless(std::string* error) {
  return EglContext::CreateHeadless(error);
}

std::unique_ptr<GlContext> GlContext::CreateForWindow(void* x11Display, unsigned long window, std::string* error) {
  // What keeps GLX from serving the window is no fault: EGL takes over.
  std::string glxError = "no X connection given";
  if (x11Display) {
    if (auto context = GlxContext::Create(static_cast<_XDisplay*>(x11Display), window, &glxError)) return context;
  }
  auto context = EglContext::CreateForWindow(x11Display, window, error);
  // `error` then gives both reasons, EGL's first.
  if (!context && error) *error += " (GLX: " + glxError + ")";
  return context;
}

unsigned long GlContext::WindowVisual(void* x11Display) {
  auto* display = static_cast<_XDisplay*>(x11Display);
  // DefaultScreen reads from the display, so null must be caught before it.
  return display ? GlxContext::LeanVisual(display, DefaultScreen(display)) : 0;
}

void GlContext::KeepDriverLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* module, size_t, void*) {
        const std::string_view name = module->dlpi_name ? module->dlpi_name : "";
        if (name.ends_with("_dri.so") || name.find("libGLX_mesa") != std::string_view::npos) {
          // RTLD_NOLOAD finds only what is already loaded, and RTLD_NODELETE then pins it; the
          // handle is not needed again.
          dlopen(module->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        // Zero continues the walk, as several modules may match.
        return 0;
      },
      nullptr);
}

bool GlContext::CheckFeatures(std::string* error) {
  // Clip control is core since OpenGL 4.5, so either the extension or that version will do.
  if (!epoxy_has_gl_extension("GL_ARB_clip_control") && epoxy_gl_version() < 45) {
    if (error) *error = "the OpenGL driver lacks ARB_clip_control";
    return false;
  }
  return true;
}

}  // namespace gd
