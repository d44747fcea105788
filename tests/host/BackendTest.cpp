// The display system the player chooses from the session's variables, the
// compositor's answer and --backend.

#include <gtest/gtest.h>

#include "host/Backend.h"

namespace gd {
namespace {

// One row of the table: the arguments for ChooseBackend, then what it must answer. A row whose
// `chosen` is none needs its `said` text in the error, since the test requires an error exactly
// when no backend is chosen.
struct Case {
  const char* name;
  std::optional<Backend> forced;
  bool preview;
  const char* wayland;
  const char* x11;
  bool layerShell;
  std::optional<Backend> chosen;  // none: an error
  const char* said;               // in the note or the error; empty: nothing said
};

// GoogleTest finds this through the namespace of Case and prints the row's name in failure
// messages; without it the struct would appear as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class ChooseBackendTest : public testing::TestWithParam<Case> {};

TEST_P(ChooseBackendTest, ChoosesAndSaysWhy) {
  const Case& c = GetParam();
  bool asked = false;
  const BackendChoice choice = ChooseBackend(c.forced, c.preview, c.wayland, c.x11, [&](std::string* why) {
    // The reason is written even when the answer is yes, so WaylandWithLayerShell, with its empty
    // `said`, also checks that an unneeded reason is not passed on.
    asked = true;
    *why = "the Wayland compositor at wayland-1 offers no layer shell";
    return c.layerShell;
  });
  EXPECT_EQ(choice.backend, c.chosen);
  // Joined so that a row need not tell whether its text belongs in the note or the error, and an
  // empty `said` demands that both are empty.
  const std::string said = choice.note + choice.error;
  if (*c.said) {
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
  } else {
    EXPECT_EQ(said, "");
  }
  EXPECT_EQ(choice.backend.has_value(), choice.error.empty());
  // The compositor is asked only when there is one and nothing else decided.
  if (!c.wayland || c.forced || c.preview) {
    EXPECT_FALSE(asked);
  }
}

// Row names become test names, so they must be unique and hold only letters and digits. In
// X11Session `layerShell` has no effect: with a null Wayland variable the callback must not run.
INSTANTIATE_TEST_SUITE_P(
    Sessions, ChooseBackendTest,
    testing::Values(
        Case{"WaylandWithLayerShell", {}, false, "wayland-1", ":0", true, Backend::Wayland, ""},
        Case{"WaylandWithoutLayerShellUsesXWayland",
             {},
             false,
             "wayland-1",
             ":0",
             false,
             Backend::X11,
             "see only X11 windows"},
        Case{"X11Session", {}, false, nullptr, ":0", true, Backend::X11, ""},
        Case{"EmptyWaylandVariableIsUnset", {}, false, "", ":0", true, Backend::X11, ""},
        Case{"NeitherDisplayNamesBoth",
             {},
             false,
             nullptr,
             nullptr,
             true,
             std::nullopt,
             "neither WAYLAND_DISPLAY nor DISPLAY"},
        Case{"NoLayerShellAndNoXDisplay", {}, false, "wayland-1", nullptr, false, std::nullopt, "DISPLAY is (unset)"},
        Case{"ForcedX11OnWayland", Backend::X11, false, "wayland-1", ":0", true, Backend::X11, ""},
        Case{"ForcedWaylandWithoutX", Backend::Wayland, false, "wayland-1", nullptr, false, Backend::Wayland, ""},
        Case{"PreviewGoesToX11", {}, true, "wayland-1", ":0", true, Backend::X11, ""},
        Case{"PreviewForcedOnWaylandIsRefused", Backend::Wayland, true, "wayland-1", ":0", true, std::nullopt,
             "--window"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace gd
