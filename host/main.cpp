#include "host/CommandLine.h"

int main(int argc, char** argv) { return gd::RunCommandLine(argc, argv); }
