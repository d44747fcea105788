// Fuzzes the document loader: any input either loads or ends with
// DocumentFormatError, never reads out of bounds, and what loads writes back
// into a document that loads to the same bytes again.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "document/DocumentError.h"
#include "host/SceneClasses.h"
#include "runtime/SceneDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (gd::RegisterSceneClasses(), true);
  (void)registered;

  gd::SceneDocument document;
  try {
    document = gd::LoadDocument(std::span<const uint8_t>(data, size));
  } catch (const gd::DocumentFormatError&) {
    return 0;
  }
  const auto written = gd::WriteDocument(document);
  const auto rewritten = gd::WriteDocument(gd::LoadDocument(written));
  if (written != rewritten) std::abort();  // reading and writing disagree
  return 0;
}
