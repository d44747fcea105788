/*
 * Opens a connection of its own to a Wayland compositor and collects the name and description that
 * its outputs announce. The registry handler binds each suitable wl_output and gives it a record
 * of its own, which that output's handlers then fill in. Handlers run only while events are
 * dispatched, so the two roundtrips in the reading function drive the whole exchange.
 */
#include "platform/wayland/OutputNames.h"

#include <wayland-client.h>

#include <cstring>
#include <memory>

#include "platform/wayland/WaylandDesktop.h"
#include "platform/wayland/WaylandHandle.h"

namespace gd {
namespace {

void DestroyOutput(wl_output* output) {
  wl_output_destroy(output);
}

struct Output {
  WaylandHandle<wl_output, DestroyOutput> handle;
  OutputName name;
};

struct Outputs {
  // Each Output is on the heap because its address is the listener's data and must stay the same
  // while the vector grows.
  std::vector<std::unique_ptr<Output>> outputs;
};

constexpr uint32_t kNamedOutputVersion = 4;  // the first with name and description

// The empty handlers fill slots of the listener table: libwayland aborts when an event arrives for
// a null one.
void OnGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {}
void OnMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void OnDone(void*, wl_output*) {}
void OnScale(void*, wl_output*, int32_t) {}
void OnName(void* data, wl_output*, const char* name) {
  static_cast<Output*>(data)->name.name = name ? name : "";
}
void OnDescription(void* data, wl_output*, const char* description) {
  static_cast<Output*>(data)->name.description = description ? description : "";
}
constexpr wl_output_listener kOutputListener = {&OnGeometry, &OnMode, &OnDone, &OnScale, &OnName, &OnDescription};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  // Below version 4 no name is sent, so such outputs are skipped and the result can be an empty
  // list.
  if (std::strcmp(interface, wl_output_interface.name) != 0 || version < kNamedOutputVersion) return;
  auto& outputs = *static_cast<Outputs*>(data);
  auto output = std::make_unique<Output>();
  output->handle.reset(
      static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, kNamedOutputVersion)));
  wl_output_add_listener(output->handle.get(), &kOutputListener, output.get());
  outputs.outputs.push_back(std::move(output));
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

}  // namespace

std::optional<std::vector<OutputName>> ReadOutputNames(const char* displayName) {
  WaylandHandle<wl_display, DisconnectDisplay> display(wl_display_connect(displayName));
  if (!display) return std::nullopt;
  // Declared after the display so that the output proxies are destroyed before the connection
  // closes.
  Outputs outputs;
  static const wl_registry_listener kListener = {&OnGlobal, &OnGlobalRemove};
  WaylandHandle<wl_registry, DestroyRegistry> registry(wl_display_get_registry(display.get()));
  wl_registry_add_listener(registry.get(), &kListener, &outputs);
  // The globals, then what each output tells about itself.
  if (wl_display_roundtrip(display.get()) < 0 || wl_display_roundtrip(display.get()) < 0) return std::nullopt;
  std::vector<OutputName> names;
  for (auto& output : outputs.outputs) names.push_back(std::move(output->name));
  std::erase_if(names, [](const OutputName& output) { return output.name.empty(); });
  return names;
}

}  // namespace gd
