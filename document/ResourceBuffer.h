#pragma once
// The byte source of a document load: either a memory block that the caller
// keeps alive (the embedded document, a file read into memory) or a file
// stream read front to back. Every read is bounds-checked: asking for more
// bytes than are left throws DocumentFormatError and consumes nothing.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>

namespace gd {

class ResourceBuffer {
 public:
  ResourceBuffer() = default;
  ResourceBuffer(const ResourceBuffer&) = delete;
  ResourceBuffer& operator=(const ResourceBuffer&) = delete;

  // Attaches a memory block (not owned). Reads come from it while attached.
  void Attach(std::span<const uint8_t> block);
  // Opens a file; reads come from it when no memory block is attached.
  bool OpenFile(const std::filesystem::path& path);
  void CloseFile();

  bool HasBlock() const { return cursor_ != nullptr; }
  bool HasFile() const { return file_.is_open(); }

  // Copies exactly n bytes to dst and advances, or throws.
  void Take(void* dst, size_t n);
  uint64_t BytesLeft() const;

 private:
  const uint8_t* cursor_ = nullptr;
  const uint8_t* end_ = nullptr;
  std::ifstream file_;
  uint64_t fileLeft_ = 0;
};

}  // namespace gd
