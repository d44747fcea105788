#pragma once
// DS_IOF_R: the archive reader over a byte source (a ResourceBuffer). It never
// reads past the end of its source: a short read, or a count or length larger
// than the bytes left, throws DocumentFormatError before anything is allocated.

#include <algorithm>
#include <array>
#include <cstring>

#include "document/Archive.h"
#include "document/DocumentError.h"
#include "document/ResourceBuffer.h"
#include "document/Tracer.h"

namespace gd {

template <class Buffer>
class DS_IOF_R : public DS_IOF_Virtual {
 public:
  explicit DS_IOF_R(Buffer* buffer, DS_IOF_Tracer* tracer = nullptr)
      : buffer_(buffer), tracer_(tracer) {}

  void ReadFileRecord(EmbeddedFile& file) override {
    ReadInt(file.resourceId);
    ReadString(file.library);
    ReadBlob(file);
  }

  void ReadBlob(EmbeddedFile& file) override {
    uint32_t size = 0;
    ReadSize(size);
    if (size > BytesLeft()) throw DocumentFormatError("embedded file is longer than the document");
    file.data.assign(size, 0);
    if (size) buffer_->Take(file.data.data(), size);
    ReadString(file.name);
  }

  void ReadString(ds_string& text) override {
    std::array<uint8_t, 3> marker{};  // FF FE FF, never compared
    buffer_->Take(marker.data(), marker.size());
    uint64_t length = Get<uint8_t>();
    if (length == 0xFF) {
      length = Get<uint16_t>();
      if (length == 0xFFFF) length = Get<uint32_t>();
    }
    if (length == 0) return;  // an empty stored string keeps the default
    if (length * 2 > BytesLeft()) throw DocumentFormatError("text is longer than the document");
    ds_string units(static_cast<size_t>(length), u'\0');
    for (auto& unit : units) unit = static_cast<char16_t>(Get<uint16_t>());
    // A zero code unit ends the text, as the format defines: a writer may
    // count a terminator in the length, and class and library names are
    // looked up by the text before it. `inspect` is told what was stored.
    const size_t end = units.find(u'\0');
    if (end != ds_string::npos && tracer_) tracer_->TextCut(units);
    text.assign(units, 0, std::min(end, units.size()));
  }

  void ReadInt64(int64_t& v) override { v = static_cast<int64_t>(Get<uint64_t>()); }
  void ReadFloat(float& v) override {
    const uint32_t bits = Get<uint32_t>();
    std::memcpy(&v, &bits, sizeof v);
  }
  void ReadIntPair(POINT& p) override {
    p.x = static_cast<int32_t>(Get<uint32_t>());
    p.y = static_cast<int32_t>(Get<uint32_t>());
  }
  void ReadSize(uint32_t& v) override { v = Get<uint32_t>(); }
  void ReadUInt(uint32_t& v) override { v = Get<uint32_t>(); }
  void ReadChar(uint8_t& v) override { v = Get<uint8_t>(); }
  void ReadBool(bool& v) override { v = Get<uint8_t>() != 0; }
  void ReadInt(int32_t& v) override { v = static_cast<int32_t>(Get<uint32_t>()); }

  uint64_t BytesLeft() const override { return buffer_->BytesLeft(); }
  DS_IOF_Tracer* Tracer() const override { return tracer_; }

 private:
  // Reads an unsigned little-endian value of T's width.
  template <class T>
  T Get() {
    std::array<uint8_t, sizeof(T)> bytes{};
    buffer_->Take(bytes.data(), bytes.size());
    uint64_t v = 0;
    for (size_t i = sizeof(T); i-- > 0;) v = (v << 8) | bytes[i];
    return static_cast<T>(v);
  }

  Buffer* buffer_;  // not owned
  DS_IOF_Tracer* tracer_;
};

}  // namespace gd
