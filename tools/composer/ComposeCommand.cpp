/*
 * Runs one compose from JSON file to finished output and turns the outcome into an exit code and a
 * line of text, so exceptions thrown while composing, serialising or writing end here as a
 * message.
 */
#include "tools/composer/ComposeCommand.h"

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "host/SceneClasses.h"
#include "platform/files/AtomicFile.h"
#include "runtime/SceneDocument.h"
#include "tools/composer/Composer.h"

namespace gd {
namespace {

std::string Count(std::size_t n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

}  // namespace

int RunCompose(const std::filesystem::path& json, const std::filesystem::path& output,
               std::ostream& out, std::ostream& err) {
  // Compose binds the same classes again, so this call has to stay repeatable.
  RegisterSceneClasses();
  try {
    const SceneDocument document = ComposeFile(json);
    const std::vector<uint8_t> bytes = WriteDocument(document);
    // The view borrows `bytes`, which must stay alive and unchanged until the write returns.
    WriteFileAtomically(output, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    out << "Wrote " << output.string() << ": " << Count(document.root->Slides().size(), "slide")
        << ", " << Count(document.root->Tracks().size(), "track") << ", "
        << Count(bytes.size(), "byte") << "\n";
    return 0;
  } catch (const std::exception& e) {
    err << "glimmerdeck compose: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace gd
