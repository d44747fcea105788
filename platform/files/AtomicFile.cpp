#include "platform/files/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace gd {
namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = directory / ("." + path.filename().string() + "." + std::to_string(::getpid()) + "-" +
                             std::to_string(attempt) + ".tmp");
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) ThrowErrno("cannot create " + temporary.string());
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
    if (::rename(temporary.c_str(), path.c_str()) != 0) ThrowErrno("cannot replace " + path.string());
  } catch (...) {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
}

bool WriteUserFile(const std::filesystem::path& path, std::string_view bytes) noexcept {
  try {
    std::filesystem::create_directories(path.parent_path());
    WriteFileAtomically(path, bytes);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace gd
