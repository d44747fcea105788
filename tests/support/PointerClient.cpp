// A pointer of our own for the Wayland tests, whose compositor has no input
// devices: a virtual pointer (wlr-virtual-pointer) on the default seat.
//
//   pointer_client hold
//     keeps a pointer device on the seat until it is ended, so that the seat
//     has a pointer before the clients under test start;
//   pointer_client WIDTH HEIGHT STEP...
//     with the layout WIDTH × HEIGHT logical pixels large, does each STEP in
//     turn: "X,Y" moves the pointer there, "click" and "right" press and
//     release the left or right button; stamped with the monotonic clock in
//     milliseconds, as a real device's events are; prints "done" at the end.

#include <linux/input-event-codes.h>
#include <time.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "wlr-virtual-pointer-unstable-v1-client.h"

namespace {

zwlr_virtual_pointer_manager_v1* manager = nullptr;

void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::string_view(interface) == zwlr_virtual_pointer_manager_v1_interface.name) {
    manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {&OnGlobal, &OnGlobalRemove};

uint32_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

void Click(zwlr_virtual_pointer_v1* pointer, uint32_t button) {
  for (const uint32_t state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
    zwlr_virtual_pointer_v1_button(pointer, NowMs(), button, state);
    zwlr_virtual_pointer_v1_frame(pointer);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool hold = argc == 2 && std::string_view(argv[1]) == "hold";
  if (!hold && argc < 4) {
    std::fprintf(stderr, "usage: pointer_client hold | WIDTH HEIGHT STEP...\n");
    return 2;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "pointer_client: no Wayland compositor\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, nullptr);
  wl_display_roundtrip(display);
  if (!manager) {
    std::fprintf(stderr, "pointer_client: the compositor offers no virtual pointer\n");
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, nullptr);
  if (hold) {
    wl_display_roundtrip(display);
    // Until the test ends us.
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
  }
  const auto width = static_cast<uint32_t>(std::atoi(argv[1])), height = static_cast<uint32_t>(std::atoi(argv[2]));
  for (int i = 3; i < argc; ++i) {
    const std::string step = argv[i];
    if (step == "click") {
      Click(pointer, BTN_LEFT);
    } else if (step == "right") {
      Click(pointer, BTN_RIGHT);
    } else if (const auto comma = step.find(','); comma != std::string::npos) {
      const auto x = static_cast<uint32_t>(std::atoi(step.c_str())),
                 y = static_cast<uint32_t>(std::atoi(step.c_str() + comma + 1));
      zwlr_virtual_pointer_v1_motion_absolute(pointer, NowMs(), x, y, width, height);
      zwlr_virtual_pointer_v1_frame(pointer);
    } else {
      std::fprintf(stderr, "pointer_client: unknown step %s\n", step.c_str());
      return 2;
    }
  }
  // Every step has reached the compositor before the device goes.
  wl_display_roundtrip(display);
  zwlr_virtual_pointer_v1_destroy(pointer);
  zwlr_virtual_pointer_manager_v1_destroy(manager);
  wl_registry_destroy(registry);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  std::printf("done\n");
  return 0;
}
