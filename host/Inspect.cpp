#include "host/Inspect.h"

#include <sstream>

#include "document/DocumentError.h"
#include "document/Tracer.h"
#include "runtime/SceneDocument.h"

namespace gd {

int InspectDocument(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
  // The tree is collected first so a damaged document prints only the error.
  std::ostringstream tree;
  TextTracer tracer(tree);
  try {
    LoadDocumentFile(file, &tracer);
  } catch (const DocumentFormatError& e) {
    err << kWrongFormatMessage << '\n' << file.string() << ": " << e.what() << '\n';
    return 1;
  }
  out << tree.str();
  return 0;
}

}  // namespace gd
