#pragma once
// Other clients' windows as the compositor tells of them through
// zwlr_foreign_toplevel_manager_v1: which are fullscreen or maximized (and
// not minimized), and on which outputs they show, for the pause rules.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct wl_array;
struct wl_output;
struct zwlr_foreign_toplevel_handle_v1;
struct zwlr_foreign_toplevel_manager_v1;

namespace gd {

// How an output is covered by other clients' windows.
struct OutputCover {
  bool fullscreen = false;  // a fullscreen window shows on it
  bool maximized = false;   // a maximized window shows on it
};

class ToplevelWatcher {
 public:
  // Takes the bound manager; `changed` is called after a window's state was told in full.
  ToplevelWatcher(zwlr_foreign_toplevel_manager_v1* manager, std::function<void()> changed);
  ~ToplevelWatcher();
  ToplevelWatcher(const ToplevelWatcher&) = delete;
  ToplevelWatcher& operator=(const ToplevelWatcher&) = delete;

  OutputCover CoverOf(wl_output* output) const;

 private:
  struct Toplevel {
    ToplevelWatcher* watcher;
    zwlr_foreign_toplevel_handle_v1* handle;
    bool fullscreen = false, maximized = false, minimized = false;
    std::vector<wl_output*> outputs = {};
  };
  friend struct ToplevelListeners;
  static void OnToplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle);
  static void OnFinished(void* data, zwlr_foreign_toplevel_manager_v1*);
  static void OnTitle(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
  static void OnAppId(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
  static void OnOutputEnter(void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output);
  static void OnOutputLeave(void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output);
  static void OnState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* state);
  static void OnDone(void* data, zwlr_foreign_toplevel_handle_v1*);
  static void OnClosed(void* data, zwlr_foreign_toplevel_handle_v1*);
  static void OnParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

  zwlr_foreign_toplevel_manager_v1* manager_;
  std::function<void()> changed_;
  std::vector<std::unique_ptr<Toplevel>> toplevels_;
};

}  // namespace gd
