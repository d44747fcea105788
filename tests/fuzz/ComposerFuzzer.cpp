// Fuzzes the composer: any text parses and composes into a document that
// writes and reads back, or ends with the composer's own error. Files are looked for in
// the seed folder beside the fuzzer, which holds a few small pictures.

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "runtime/SceneDocument.h"
#include "tests/fuzz/FuzzInput.h"
#include "tools/composer/ComposeError.h"
#include "tools/composer/Composer.h"
#include "tools/composer/SceneJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path base = GD_FUZZ_COMPOSER_FILES;
  try {
    const gd::SceneDocument document = gd::Compose(gd::ParseSceneJson(gd::fuzz::Text(data, size)), base);
    const auto written = gd::WriteDocument(document);
    if (gd::WriteDocument(gd::LoadDocument(written)) != written) std::abort();
  } catch (const gd::ComposeError&) {
  }
  return 0;
}
