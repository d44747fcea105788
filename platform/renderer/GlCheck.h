#pragma once
// GL error checks for debug builds; they compile away in release builds.

#include <epoxy/gl.h>

namespace gd {

void ReportGlError(GLenum error, const char* call, const char* file, int line);

}  // namespace gd

#ifdef NDEBUG
#define GD_GL_CHECK(call) (void)0
#else
#define GD_GL_CHECK(call)                                                    \
  do {                                                                       \
    for (GLenum gdGlError; (gdGlError = glGetError()) != GL_NO_ERROR;)      \
      ::gd::ReportGlError(gdGlError, call, __FILE__, __LINE__);              \
  } while (0)
#endif
