#pragma once
// The archive writer: appends the encodings of the write operations to a byte
// array. Everything a reader reads, a writer writes the same way, so a
// document written here reads back into the same objects, byte for byte.

#include <cstdint>
#include <vector>

#include "document/Archive.h"

namespace gd {

class ArchiveWriter : public DS_IOF_Virtual {
 public:
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::vector<uint8_t> TakeBytes() { return std::move(bytes_); }

  void WriteFileRecord(const EmbeddedFile& file) override;
  void WriteBlob(const EmbeddedFile& file) override;
  void WriteString(const ds_string& text) override;
  void WriteInt64(const int64_t& v) override;
  void WriteFloat(const float& v) override;
  void WriteIntPair(const POINT& p) override;
  void WriteSize(const uint32_t& v) override;
  void WriteUInt(const uint32_t& v) override;
  void WriteChar(const uint8_t& v) override;
  void WriteBool(const bool& v) override;
  void WriteInt(const int32_t& v) override;

  // A writer is not a source: reading from it is a programming error.
  void ReadFileRecord(EmbeddedFile&) override { NotReadable(); }
  void ReadBlob(EmbeddedFile&) override { NotReadable(); }
  void ReadString(ds_string&) override { NotReadable(); }
  void ReadInt64(int64_t&) override { NotReadable(); }
  void ReadFloat(float&) override { NotReadable(); }
  void ReadIntPair(POINT&) override { NotReadable(); }
  void ReadSize(uint32_t&) override { NotReadable(); }
  void ReadUInt(uint32_t&) override { NotReadable(); }
  void ReadChar(uint8_t&) override { NotReadable(); }
  void ReadBool(bool&) override { NotReadable(); }
  void ReadInt(int32_t&) override { NotReadable(); }

 private:
  [[noreturn]] static void NotReadable();
  void Put(uint64_t v, int bytes);
  std::vector<uint8_t> bytes_;
};

}  // namespace gd
