// Writes the sample scene document to the file named on the command line.

#include <fstream>
#include <iostream>

#include "tools/SampleDocument.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: glimmerdeck-sample OUTPUT\n";
    return 2;
  }
  const auto bytes = gd::WriteDocument(gd::MakeSampleDocument());
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::cerr << "glimmerdeck-sample: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
