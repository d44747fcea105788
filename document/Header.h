#pragma once
// The header that opens every stored object and every base-class section:
// the class name, then the class version.

#include <cstdint>
#include <string>
#include <string_view>

#include "document/Archive.h"

namespace gd {

struct ObjectHeader {
  ds_string className;
  uint32_t version = 0;
  std::string Name() const;  // the class name as UTF-8
};

ObjectHeader ReadHeader(DS_IOF_Virtual& ar);
void WriteHeader(DS_IOF_Virtual& ar, std::u16string_view className, uint32_t version);

// Tells the archive's tracer, if any, that an object's body starts here and
// ends when the scope closes.
class TraceScope {
 public:
  TraceScope(DS_IOF_Virtual& ar, const ObjectHeader& header);
  ~TraceScope();
  TraceScope(const TraceScope&) = delete;
  TraceScope& operator=(const TraceScope&) = delete;

 private:
  DS_IOF_Tracer* tracer_;
};

}  // namespace gd
