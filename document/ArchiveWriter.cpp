/*
 * Serializes values by appending to one growing byte array; the composite writes call the simpler
 * ones, and all of them end in Put or a raw copy of a file's bytes.
 */
#include "document/ArchiveWriter.h"

#include <cstring>
#include <stdexcept>

namespace gd {

void ArchiveWriter::NotReadable() { throw std::logic_error("an archive writer cannot be read"); }

void ArchiveWriter::Put(uint64_t v, int bytes) {
  // Low byte first whatever the host's byte order: Put(0x1234, 2) appends 34 12.
  for (int i = 0; i < bytes; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ArchiveWriter::WriteFileRecord(const EmbeddedFile& file) {
  WriteInt(file.resourceId);
  WriteString(file.library);
  WriteBlob(file);
}

void ArchiveWriter::WriteBlob(const EmbeddedFile& file) {
  WriteSize(file.size());
  bytes_.insert(bytes_.end(), file.data.begin(), file.data.end());
  WriteString(file.name);
}

void ArchiveWriter::WriteString(const ds_string& text) {
  Put(0xFFFEFF, 3);  // marker bytes FF FE FF
  // Counts 16-bit units, not bytes or characters.
  const uint64_t length = text.size();
  // FF and FFFF announce a wider length, so neither can be a length itself: 254 is stored as FE,
  // 255 as FF FF 00, and 65535 takes the 32-bit form.
  if (length < 0xFF) {
    Put(length, 1);
  } else if (length < 0xFFFF) {
    Put(0xFF, 1);
    Put(length, 2);
  } else {
    Put(0xFF, 1);
    Put(0xFFFF, 2);
    Put(length, 4);
  }
  for (char16_t unit : text) Put(unit, 2);
}

void ArchiveWriter::WriteInt64(const int64_t& v) { Put(static_cast<uint64_t>(v), 8); }

void ArchiveWriter::WriteFloat(const float& v) {
  uint32_t bits = 0;
  // Copies the bit pattern; a cast would convert the number and lose its fraction.
  std::memcpy(&bits, &v, sizeof bits);
  Put(bits, 4);
}

void ArchiveWriter::WriteIntPair(const POINT& p) {
  WriteInt(p.x);
  WriteInt(p.y);
}

void ArchiveWriter::WriteSize(const uint32_t& v) { Put(v, 4); }
void ArchiveWriter::WriteUInt(const uint32_t& v) { Put(v, 4); }
void ArchiveWriter::WriteChar(const uint8_t& v) { Put(v, 1); }
void ArchiveWriter::WriteBool(const bool& v) { Put(v ? 1 : 0, 1); }
void ArchiveWriter::WriteInt(const int32_t& v) { Put(static_cast<uint32_t>(v), 4); }

}  // namespace gd
