/*
 * Keeps a record of each window the compositor announces and answers which outputs are covered by
 * fullscreen or maximized ones. Events for a window fill its record piece by piece, and the done
 * event that ends such a batch calls the change callback. A closed window's record is removed
 * before the callback runs, so a query made from inside it sees the new state. Queries read the
 * records as they stand and ask the compositor nothing.
 */
#include "platform/wayland/ToplevelWatcher.h"

#include <wayland-client.h>

#include <algorithm>

#include "wlr-foreign-toplevel-management-unstable-v1-client.h"

namespace gd {

struct ToplevelListeners {
  static constexpr zwlr_foreign_toplevel_manager_v1_listener kManager = {&ToplevelWatcher::OnToplevel,
                                                                         &ToplevelWatcher::OnFinished};
  static constexpr zwlr_foreign_toplevel_handle_v1_listener kHandle = {
      &ToplevelWatcher::OnTitle,       &ToplevelWatcher::OnAppId, &ToplevelWatcher::OnOutputEnter,
      &ToplevelWatcher::OnOutputLeave, &ToplevelWatcher::OnState, &ToplevelWatcher::OnDone,
      &ToplevelWatcher::OnClosed,      &ToplevelWatcher::OnParent};
};

ToplevelWatcher::ToplevelWatcher(zwlr_foreign_toplevel_manager_v1* manager, std::function<void()> changed)
    : manager_(manager), changed_(std::move(changed)) {
  zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &ToplevelListeners::kManager, this);
}

ToplevelWatcher::~ToplevelWatcher() {
  // The records hold plain handle pointers without an owner type, so each has to be destroyed
  // here.
  for (const auto& toplevel : toplevels_) zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
  // Stopping asks the compositor to finish; the object is let go of at once.
  if (manager_) zwlr_foreign_toplevel_manager_v1_destroy(manager_);
}

// Joins the flags of all windows on the output: one fullscreen and one maximized window there give
// both as true. Minimized windows do not count even when they are still listed on it. Outputs are
// compared by pointer, so the caller must pass the same wl_output object that the events name.
OutputCover ToplevelWatcher::CoverOf(wl_output* output) const {
  OutputCover cover;
  for (const auto& toplevel : toplevels_) {
    if (toplevel->minimized) continue;
    if (std::find(toplevel->outputs.begin(), toplevel->outputs.end(), output) == toplevel->outputs.end()) continue;
    cover.fullscreen = cover.fullscreen || toplevel->fullscreen;
    cover.maximized = cover.maximized || toplevel->maximized;
  }
  return cover;
}

void ToplevelWatcher::OnToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                                 zwlr_foreign_toplevel_handle_v1* handle) {
  auto* self = static_cast<ToplevelWatcher*>(data);
  // Each record is allocated on its own because its address becomes the listener's data; it must
  // stay put when the vector grows.
  self->toplevels_.push_back(std::make_unique<Toplevel>(Toplevel{self, handle}));
  zwlr_foreign_toplevel_handle_v1_add_listener(handle, &ToplevelListeners::kHandle, self->toplevels_.back().get());
}

void ToplevelWatcher::OnFinished(void* data, zwlr_foreign_toplevel_manager_v1*) {
  auto* self = static_cast<ToplevelWatcher*>(data);
  zwlr_foreign_toplevel_manager_v1_destroy(self->manager_);
  // The null keeps the destructor from destroying the manager a second time. Windows already known
  // keep their records.
  self->manager_ = nullptr;
}

void ToplevelWatcher::OnOutputEnter(void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output) {
  static_cast<Toplevel*>(data)->outputs.push_back(output);
}

void ToplevelWatcher::OnOutputLeave(void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output) {
  auto& outputs = static_cast<Toplevel*>(data)->outputs;
  outputs.erase(std::remove(outputs.begin(), outputs.end(), output), outputs.end());
}

// The array holds the complete set of states, so the old flags are cleared first; an empty array
// leaves the window with none. The size is in bytes: 8 bytes are two states, for example maximized
// and fullscreen, and both flags end up set.
void ToplevelWatcher::OnState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* state) {
  auto* toplevel = static_cast<Toplevel*>(data);
  toplevel->fullscreen = toplevel->maximized = toplevel->minimized = false;
  const auto* values = static_cast<const uint32_t*>(state->data);
  for (size_t i = 0; i < state->size / sizeof(uint32_t); ++i) {
    switch (values[i]) {
      case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_FULLSCREEN:
        toplevel->fullscreen = true;
        break;
      case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MAXIMIZED:
        toplevel->maximized = true;
        break;
      case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED:
        toplevel->minimized = true;
        break;
      default:
        break;
    }
  }
}

// The title, state and output events before this one change the record silently; only here is the
// batch complete and worth telling.
void ToplevelWatcher::OnDone(void* data, zwlr_foreign_toplevel_handle_v1*) {
  auto* toplevel = static_cast<Toplevel*>(data);
  if (toplevel->watcher->changed_) toplevel->watcher->changed_();
}

void ToplevelWatcher::OnClosed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
  auto* toplevel = static_cast<Toplevel*>(data);
  // Taken out of the record first, because the erase below frees the record while the watcher is
  // still needed for the callback.
  ToplevelWatcher* self = toplevel->watcher;
  zwlr_foreign_toplevel_handle_v1_destroy(handle);
  self->toplevels_.erase(std::remove_if(self->toplevels_.begin(), self->toplevels_.end(),
                                        [toplevel](const auto& t) { return t.get() == toplevel; }),
                         self->toplevels_.end());
  if (self->changed_) self->changed_();
}

}  // namespace gd
