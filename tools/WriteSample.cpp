// Writes the sample scene document to a file, or with --seeds DIR a few small
// documents that start the document fuzzer's corpus.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>

#include "tools/LayerSeeds.h"
#include "tools/Objects3dSample.h"
#include "tools/SampleDocument.h"

namespace {

// One test after the write covers two failures: a stream that could not be opened is already in
// the failed state, and writing to it does nothing.
bool WriteFile(const std::filesystem::path& path, const gd::SceneDocument& document) {
  const auto bytes = gd::WriteDocument(document);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::cerr << "glimmerdeck-sample: cannot write " << path << '\n';
  return static_cast<bool>(out);
}

// The smallest seed: a root and a resource manager just as their constructors leave them, with
// nothing added to either.
gd::SceneDocument EmptyDocument() {
  gd::SceneDocument document;
  document.root = std::make_unique<gd::DS_SlideShow_Light>();
  document.manager = std::make_unique<gd::DS_DocResManager>();
  return document;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--seeds") {
    const std::filesystem::path dir = argv[2];
    // A directory that already exists is accepted; a real failure throws, since no error_code is
    // passed.
    std::filesystem::create_directories(dir);
    // The && chain stops at the first failed write, so later seeds are skipped and the exit code
    // becomes 1.
    bool written = WriteFile(dir / "sample.kvr", gd::MakeSampleDocument()) && WriteFile(dir / "empty.kvr", EmptyDocument());
    for (const auto& [name, document] : gd::LayerSeedDocuments()) written = written && WriteFile(dir / name, document);
    written = written && WriteFile(dir / "objects3d.kvr", gd::MakeObjects3dDocument());
    return written ? 0 : 1;
  }
  // Exit code 2 means wrong arguments, 1 a failed write.
  if (argc != 2) {
    std::cerr << "usage: glimmerdeck-sample OUTPUT | --seeds DIR\n";
    return 2;
  }
  return WriteFile(argv[1], gd::MakeSampleDocument()) ? 0 : 1;
}
