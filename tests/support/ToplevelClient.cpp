// A small client of our own for the Wayland tests: one xdg-shell window,
// fullscreen or maximized as its argument says, painted grey, until it is
// ended. Another application's window, as the player sees it.

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "xdg-shell-client.h"

namespace {

// Connects to the compositor, binds the three globals it needs and keeps one window up. The
// registry listener fills this struct during one roundtrip; main then builds the surface, its
// xdg_surface and its toplevel, and a first commit without a buffer asks for a configure. A
// configure first stores the size through the toplevel listener, then acknowledges and paints
// through the surface listener. Those callbacks reach the struct through their data pointer, so it
// has to live as long as the dispatch loop.
struct Client {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* shell = nullptr;
  wl_surface* surface = nullptr;
  int width = 0, height = 0;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* client = static_cast<Client*>(data);
  const std::string_view kind = interface;
  if (kind == wl_compositor_interface.name) {
    // The last argument is the protocol version to speak, and it also limits which events the
    // compositor may send on the object and on those made from it.
    client->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (kind == wl_shm_interface.name) {
    client->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (kind == xdg_wm_base_interface.name) {
    client->shell = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {&OnGlobal, &OnGlobalRemove};

void OnPing(void*, xdg_wm_base* shell, uint32_t serial) {
  // The serial goes back unchanged; a compositor may treat a client that leaves pings unanswered
  // as hung.
  xdg_wm_base_pong(shell, serial);
}
const xdg_wm_base_listener kShell = {&OnPing};

void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
  auto* client = static_cast<Client*>(data);
  // A size of 0 means the client may choose, so the last real size stays; before there is one,
  // Paint falls back to 200 × 150.
  if (width > 0 && height > 0) client->width = width, client->height = height;
}
void OnToplevelClose(void*, xdg_toplevel*) {}
// This event and the next belong to later xdg-shell versions. With the shell bound at version 1
// they do not arrive, but the listener table has slots for them.
void OnConfigureBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevel = {&OnToplevelConfigure, &OnToplevelClose, &OnConfigureBounds, &OnCapabilities};

// A grey buffer of the window's size.
void Paint(Client& client) {
  const int width = client.width > 0 ? client.width : 200, height = client.height > 0 ? client.height : 150;
  // XRGB8888 takes four bytes a pixel: 200 × 150 gives a stride of 800 and a size of 120000.
  const int stride = width * 4, size = stride * height;
  const int fd = memfd_create("toplevel-client", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, size) != 0) return;
  void* pixels = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return;
  std::memset(pixels, 0x80, static_cast<size_t>(size));
  munmap(pixels, static_cast<size_t>(size));
  wl_shm_pool* pool = wl_shm_create_pool(client.shm, fd, size);
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive, and the descriptor was duplicated when the request
  // was queued, so both can go before the commit.
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_surface_attach(client.surface, buffer, 0, 0);
  wl_surface_damage(client.surface, 0, 0, width, height);
  wl_surface_commit(client.surface);
}

void OnSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
  // The acknowledgement has to come before the commit in Paint, which is then taken as the answer
  // to this configure.
  xdg_surface_ack_configure(surface, serial);
  Paint(*static_cast<Client*>(data));
}
const xdg_surface_listener kSurface = {&OnSurfaceConfigure};

}  // namespace

int main(int argc, char** argv) {
  const std::string_view state = argc > 1 ? argv[1] : "fullscreen";
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "toplevel client: no Wayland display\n");
    return 1;
  }
  Client client;
  wl_registry_add_listener(wl_display_get_registry(display), &kRegistry, &client);
  // Waits until the compositor has announced its globals, so that the check below sees the final
  // pointers.
  wl_display_roundtrip(display);
  if (!client.compositor || !client.shm || !client.shell) return 1;
  xdg_wm_base_add_listener(client.shell, &kShell, nullptr);
  client.surface = wl_compositor_create_surface(client.compositor);
  xdg_surface* surface = xdg_wm_base_get_xdg_surface(client.shell, client.surface);
  xdg_surface_add_listener(surface, &kSurface, &client);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(surface);
  xdg_toplevel_add_listener(toplevel, &kToplevel, &client);
  xdg_toplevel_set_title(toplevel, "toplevel client");
  if (state == "fullscreen") xdg_toplevel_set_fullscreen(toplevel, nullptr);
  if (state == "maximized") xdg_toplevel_set_maximized(toplevel);
  // xdg-shell wants this commit without a buffer: attaching one before the first configure is a
  // protocol error.
  wl_surface_commit(client.surface);
  while (wl_display_dispatch(display) >= 0) {
  }
  return 0;
}
