#pragma once
// Stored items in tests: an item written to bytes, and an item read back by
// its stored class name through a registry from bytes that must hold exactly
// that item.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "document/ArchiveReader.h"
#include "document/ArchiveWriter.h"
#include "document/Item.h"
#include "document/Registry.h"
#include "document/ResourceBuffer.h"

namespace gd::test_items {

using Bytes = std::vector<uint8_t>;

inline Bytes WriteItem(const DS_IOF_Item& item) {
  ArchiveWriter writer;
  item.Write(writer);
  return writer.TakeBytes();
}

// The whole input must be consumed.
template <class Base>
std::unique_ptr<Base> ReadWhole(const ClassRegistry<Base>& registry, const Bytes& bytes) {
  ResourceBuffer buffer;
  buffer.Attach(bytes);
  DS_IOF_R<ResourceBuffer> reader(&buffer);
  auto item = ReadDispatched(registry, reader);
  EXPECT_EQ(buffer.BytesLeft(), 0u) << "bytes left after the " << registry.kind;
  return item;
}

// The item as the class a test expects it to be read as; null (and a
// failure) when it was read as another.
template <class T, class Base>
std::unique_ptr<T> ReadAs(std::unique_ptr<Base> item) {
  auto* typed = dynamic_cast<T*>(item.get());
  EXPECT_NE(typed, nullptr) << "read as another class";
  if (!typed) return nullptr;
  item.release();
  return std::unique_ptr<T>(typed);
}

}  // namespace gd::test_items
