#pragma once
// The player's command line.

namespace gd {

int RunCommandLine(int argc, char** argv);

}  // namespace gd
