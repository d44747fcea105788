#pragma once
// The archive interface: every stored item reads and writes its fields through
// DS_IOF_Virtual, one primitive operation at a time, in a fixed order.
//
// Encodings (all little-endian, no padding):
//   string     FF FE FF, a length byte L; L == FF: a 16-bit length M follows;
//              M == FFFF: a 32-bit length follows. Then length x 2 bytes of UTF-16LE.
//   int64/float/size/uint/int/char/bool   8/4/4/4/4/1/1 bytes
//   int pair   two 32-bit integers
//   blob       32-bit byte count N, N bytes, then a string (the file's name)
//   record     32-bit signed resource id, a string (library name), then a blob

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "params/ParamTypes.h"

namespace gd {

// A file carried by a document: its bytes, its name, and optionally the
// library resource it was taken from.
struct EmbeddedFile {
  ds_string name;
  std::vector<uint8_t> data;  // empty when the stored count is 0
  int32_t resourceId = 0;     // 0 = none; only file records set it
  ds_string library;          // library holding resourceId; only file records set it

  uint32_t size() const { return static_cast<uint32_t>(data.size()); }
  friend bool operator==(const EmbeddedFile&, const EmbeddedFile&) = default;
};

class DS_IOF_Tracer;

class DS_IOF_Virtual {
 public:
  virtual ~DS_IOF_Virtual() = default;

  // Writes: operation k writes what read k reads, in the same encoding.
  // An archive that only reads keeps these empty.
  virtual void WriteFileRecord(const EmbeddedFile&) {}
  virtual void WriteBlob(const EmbeddedFile&) {}
  virtual void WriteString(const ds_string&) {}
  virtual void WriteInt64(const int64_t&) {}
  virtual void WriteFloat(const float&) {}
  virtual void WriteIntPair(const POINT&) {}
  virtual void WriteSize(const uint32_t&) {}
  virtual void WriteUInt(const uint32_t&) {}
  virtual void WriteChar(const uint8_t&) {}
  virtual void WriteBool(const bool&) {}
  virtual void WriteInt(const int32_t&) {}

  virtual void ReadFileRecord(EmbeddedFile&) = 0;
  virtual void ReadBlob(EmbeddedFile&) = 0;
  // An empty stored string leaves the target as it was, so constructor
  // defaults survive; a zero code unit cuts the text.
  virtual void ReadString(ds_string&) = 0;
  virtual void ReadInt64(int64_t&) = 0;
  virtual void ReadFloat(float&) = 0;
  virtual void ReadIntPair(POINT&) = 0;
  virtual void ReadSize(uint32_t&) = 0;
  virtual void ReadUInt(uint32_t&) = 0;
  virtual void ReadChar(uint8_t&) = 0;
  virtual void ReadBool(bool&) = 0;
  virtual void ReadInt(int32_t&) = 0;

  // Bytes a read may still consume; list counts and lengths larger than this
  // are rejected before anything is allocated.
  virtual uint64_t BytesLeft() const { return std::numeric_limits<uint64_t>::max(); }

  // The listener that `inspect` attaches to see the tree as it is read; null
  // for ordinary loads.
  virtual DS_IOF_Tracer* Tracer() const { return nullptr; }
};

// Reads a list count and checks it against what is left: every element of any
// list takes at least one byte, so a larger count is damage.
uint32_t ReadCount(DS_IOF_Virtual& ar);

}  // namespace gd
