/*
 * Stops a damaged list count before FieldReader::List reserves memory: with 10 bytes left, 11
 * throws.
 */
#include "document/Archive.h"

#include "document/DocumentError.h"

namespace gd {

uint32_t ReadCount(DS_IOF_Virtual& ar) {
  uint32_t count = 0;
  ar.ReadSize(count);
  if (count > ar.BytesLeft()) throw DocumentFormatError("list is longer than the document");
  return count;
}

}  // namespace gd
