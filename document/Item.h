#pragma once
// DS_IOF_Item: the base of every item stored in a document as a whole object.
// Reading is not virtual (each class has its own read routine taking the
// version from its header); writing is, and starts with the item's header.

#include <cstdint>
#include <memory>
#include <utility>

#include "document/Archive.h"
#include "document/Fields.h"

namespace gd {

class DS_IOF_Item {
 public:
  virtual ~DS_IOF_Item() = default;
  // Writes the item's header (class name, current version), its fields and
  // its base-class sections, exactly what its read routine consumes.
  virtual bool Write(DS_IOF_Virtual& ar) const = 0;
};

// Read and write routines for a class that lists its fields in Fields().
template <class Item>
void ReadItem(Item& item, DS_IOF_Virtual& ar, uint32_t version) {
  FieldReader f(ar, version);
  item.Fields(f);
}

template <class Item>
bool WriteItem(const Item& item, DS_IOF_Virtual& ar) {
  WriteHeader(ar, Item::kClassName, Item::kVersion);
  FieldWriter f(ar, Item::kVersion);
  // Fields() serves reading and writing alike; a FieldWriter only reads from it.
  const_cast<Item&>(item).Fields(f);
  return true;
}

// The read and write routines of a stored class that lists its fields in
// Fields(), written once for all: a class derives as
// `class X : public Stored<X, Base>` and gets Read and Write for its own
// name, version and fields.
template <class Class, class Base>
class Stored : public Base {
 public:
  using Base::Base;
  void Read(DS_IOF_Virtual& ar, uint32_t version) { ReadItem(static_cast<Class&>(*this), ar, version); }
  bool Write(DS_IOF_Virtual& ar) const override { return WriteItem(static_cast<const Class&>(*this), ar); }
};

// The same for a family of descriptions that are copied through a virtual
// Clone() (sprites, screen effects, 3D objects): the copy is a copy of the
// most derived class, returned as the family's root.
template <class Class, class Base>
class StoredWithClone : public Stored<Class, Base> {
 public:
  using Stored<Class, Base>::Stored;
  decltype(std::declval<const Base&>().Clone()) Clone() const override {
    return std::make_unique<Class>(static_cast<const Class&>(*this));
  }
};

// Instantiates a class's Fields() for reading and writing, in its .cpp file.
#define GD_STORED_FIELDS(Class)                           \
  template void Class::Fields<FieldReader>(FieldReader&);   \
  template void Class::Fields<FieldWriter>(FieldWriter&);   \
  template void Class::Fields<FieldVisitor>(FieldVisitor&)

}  // namespace gd
