#pragma once
// The player's command line.

#include "host/PlayerApp.h"

namespace gd {

// Runs the command the arguments name; without one, the player on the
// desktop, with the user interface `makeUi` makes (may be empty).
int RunCommandLine(int argc, char** argv, const PlayerUiFactory& makeUi = {});

}  // namespace gd
