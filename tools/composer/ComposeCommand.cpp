#include "tools/composer/ComposeCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "host/SceneClasses.h"
#include "runtime/SceneDocument.h"
#include "tools/composer/Composer.h"

namespace gd {
namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Writes `bytes` to a new temporary file beside `path`, flushes it to disk and
// renames it over `path`. The temporary file is removed when anything fails.
void WriteAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = directory / ("." + path.filename().string() + "." + std::to_string(::getpid()) +
                             "-" + std::to_string(attempt) + ".tmp");
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) {
      ThrowErrno("cannot create " + temporary.string());
    }
  }
  try {
    std::size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ThrowErrno("cannot write " + temporary.string());
      written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) ThrowErrno("cannot write " + temporary.string());
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) ThrowErrno("cannot write " + temporary.string());
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
      ThrowErrno("cannot replace " + path.string());
    }
  } catch (...) {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
}

std::string Count(std::size_t n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

}  // namespace

int RunCompose(const std::filesystem::path& json, const std::filesystem::path& output,
               std::ostream& out, std::ostream& err) {
  RegisterSceneClasses();
  try {
    const SceneDocument document = ComposeFile(json);
    const std::vector<uint8_t> bytes = WriteDocument(document);
    WriteAtomically(output, bytes);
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
