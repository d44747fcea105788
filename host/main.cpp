#include "host/CommandLine.h"
#include "host/TrayUi.h"

// The player with its tray icon and settings dialog.
int main(int argc, char** argv) { return gd::RunCommandLine(argc, argv, gd::MakePlayerUi); }
