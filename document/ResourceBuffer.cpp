/*
 * Hands out bytes front to back from an attached memory block or, when there is none, from an open
 * file. Take asks BytesLeft before it copies, so both sources share one bounds check.
 */
#include "document/ResourceBuffer.h"

#include <cstring>

#include "document/DocumentError.h"

namespace gd {

void ResourceBuffer::Attach(std::span<const uint8_t> block) {
  // An empty block still counts as attached: reads from it fail as short reads.
  static const uint8_t kNothing = 0;
  // A non-null cursor is what marks a block as attached, so an empty block needs an address too:
  // both pointers then equal &kNothing and BytesLeft gives 0.
  cursor_ = block.empty() ? &kNothing : block.data();
  end_ = cursor_ + block.size();
}

bool ResourceBuffer::OpenFile(const std::filesystem::path& path) {
  CloseFile();
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return false;
  file_.open(path, std::ios::binary);
  if (!file_.is_open()) return false;
  fileLeft_ = size;
  return true;
}

void ResourceBuffer::CloseFile() {
  if (file_.is_open()) file_.close();
  fileLeft_ = 0;
}

uint64_t ResourceBuffer::BytesLeft() const {
  if (cursor_) return static_cast<uint64_t>(end_ - cursor_);
  if (file_.is_open()) return fileLeft_;
  return 0;
}

void ResourceBuffer::Take(void* dst, size_t n) {
  if (n > BytesLeft()) throw DocumentFormatError("document ends in the middle of a value");
  // Leaves before the copy, so dst may be null for a zero-length read; memcpy does not allow that.
  if (n == 0) return;
  if (cursor_) {
    std::memcpy(dst, cursor_, n);
    cursor_ += n;
    return;
  }
  file_.read(static_cast<char*>(dst), static_cast<std::streamsize>(n));
  if (!file_) throw DocumentFormatError("document file could not be read");
  fileLeft_ -= n;
}

}  // namespace gd
