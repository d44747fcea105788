#pragma once
// Class registries: the document names the class of every slide, layer and
// scene object it holds, and a registry turns that name into a new object
// that reads its own body. There are three separate registries (slides,
// layers, objects); a name is known only in the registry it was bound in.
// Names are compared exactly, code unit by code unit.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "document/Archive.h"
#include "document/DocumentError.h"
#include "document/FieldVisitor.h"
#include "document/Header.h"

namespace gd {

// Makes one new object of a registered class from the reader, given the
// version from its header. The caller owns the result.
template <class Base>
class IOF_Virtual_ReaderII {
 public:
  virtual ~IOF_Virtual_ReaderII() = default;
  virtual std::unique_ptr<Base> Create(DS_IOF_Virtual& ar, uint32_t version) const = 0;
  // Makes one new object of the class from a visitor that supplies its
  // fields by name (the scene composer).
  virtual std::unique_ptr<Base> Compose(FieldVisitor& f) const = 0;
};

// The factory of class X: default-constructs an X and runs its read routine,
// or its field list with a visitor.
template <class X, class Base>
class IOF_Virtual_ReaderT_II : public IOF_Virtual_ReaderII<Base> {
 public:
  std::unique_ptr<Base> Create(DS_IOF_Virtual& ar, uint32_t version) const override {
    auto object = std::make_unique<X>();
    object->Read(ar, version);
    return object;
  }
  std::unique_ptr<Base> Compose(FieldVisitor& f) const override {
    auto object = std::make_unique<X>();
    object->Fields(f);
    return object;
  }
};

// The one factory instance of X; factories are never freed.
template <class X, class Base>
const IOF_Virtual_ReaderII<Base>& FactoryFor() {
  static const IOF_Virtual_ReaderT_II<X, Base> factory;
  return factory;
}

template <class Base>
struct ClassRegistry {
  std::string kind;  // "slide", "layer" or "object", for error messages
  std::map<ds_string, const IOF_Virtual_ReaderII<Base>*> factories;
};

// Binds a class name to its factory. A name is bound once: registering it
// again keeps the first binding.
template <class Base>
void Register(ClassRegistry<Base>& registry, const ds_string& name,
              const IOF_Virtual_ReaderII<Base>& factory) {
  registry.factories.emplace(name, &factory);
}

// Reads one dispatched object: its header, then the body through the factory
// registered under the stored class name. An unknown name ends the load: the
// object has no stored length, so nothing after it could be read.
template <class Base>
std::unique_ptr<Base> ReadDispatched(const ClassRegistry<Base>& registry, DS_IOF_Virtual& ar) {
  const ObjectHeader header = ReadHeader(ar);
  const auto found = registry.factories.find(header.className);
  if (found == registry.factories.end()) {
    throw DocumentFormatError("unknown " + registry.kind + " class \"" + header.Name() + "\"");
  }
  TraceScope scope(ar, header);
  return found->second->Create(ar, header.version);
}

}  // namespace gd
