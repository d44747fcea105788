// Builds a scene document from a JSON description: glimmerdeck-compose SCENE.json OUTPUT

#include <iostream>

#include "tools/composer/ComposeCommand.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: glimmerdeck-compose SCENE.json OUTPUT\n";
    return 2;
  }
  return gd::RunCompose(argv[1], argv[2], std::cout, std::cerr);
}
