#include "host/CommandLine.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "host/Inspect.h"
#include "host/SceneClasses.h"

namespace gd {

int RunCommandLine(int argc, char** argv) {
  RegisterSceneClasses();

  CLI::App app{"Glimmerdeck: an animated desktop wallpaper player"};
  app.require_subcommand(0, 1);

  std::string inspectFile;
  auto* inspect = app.add_subcommand("inspect", "Print the tree of a scene document");
  inspect->add_option("FILE", inspectFile, "Scene document to read")->required();

  CLI11_PARSE(app, argc, argv);

  if (*inspect) return InspectDocument(inspectFile, std::cout, std::cerr);

  std::cerr << "glimmerdeck: playing on the desktop is not available in this build yet;\n"
               "use 'glimmerdeck inspect FILE' to read a scene document.\n";
  return 1;
}

}  // namespace gd
