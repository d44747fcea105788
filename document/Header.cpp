/*
 * Stores and reads back the name and version that precede an object's body, and pairs the tracer's
 * begin and end calls around that body.
 */
#include "document/Header.h"

#include "document/Tracer.h"
#include "document/Utf.h"

namespace gd {

std::string ObjectHeader::Name() const { return ToUtf8(className); }

ObjectHeader ReadHeader(DS_IOF_Virtual& ar) {
  ObjectHeader header;
  ar.ReadString(header.className);
  ar.ReadSize(header.version);
  return header;
}

void WriteHeader(DS_IOF_Virtual& ar, std::u16string_view className, uint32_t version) {
  ar.WriteString(ds_string(className));
  ar.WriteSize(version);
}

TraceScope::TraceScope(DS_IOF_Virtual& ar, const ObjectHeader& header) : tracer_(ar.Tracer()) {
  if (tracer_) tracer_->BeginObject(header.Name(), header.version);
}

TraceScope::~TraceScope() {
  // Runs on early returns and exceptions too, keeping nested objects balanced.
  if (tracer_) tracer_->EndObject();
}

}  // namespace gd
