#pragma once
// FieldVisitor: the third way to run a class's Fields() list, next to
// FieldReader and FieldWriter. A visitor supplies every field by its name
// from some outside description of the object (the scene composer reads them
// from JSON), so every stored class, and every class registered later, can be
// built without code of its own.
//
// The value fields are virtual and have the same names and arguments as the
// reader's. The structural ones (sections, objects, lists, maps, dispatched
// objects) are member templates, because they call back into the visited
// class's own Fields(); they are built on a few virtual hooks that say where
// a named object or list is, how long a list is, and which class a dispatched
// position asks for.
//
// A visitor always composes the current version of a class: Since() answers
// true for every version.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/Archive.h"
#include "document/FileLink.h"
#include "document/Guid.h"
#include "document/Utf.h"
#include "params/MediaParamT.h"
#include "params/MediaRectangle.h"
#include "params/ScaledParam.h"

namespace gd {

// How a read value reaches its parameter: Store overwrites it silently, Set
// tells the parameter's controls when the value differs.
enum class Placement { Store, Set };

template <class Base>
struct ClassRegistry;

class FieldVisitor {
 public:
  // The version a visitor reports: newer than any stored version.
  static constexpr uint32_t kLatest = std::numeric_limits<uint32_t>::max();

  FieldVisitor() = default;
  FieldVisitor(const FieldVisitor&) = delete;
  FieldVisitor& operator=(const FieldVisitor&) = delete;
  virtual ~FieldVisitor() = default;

  virtual uint32_t Version() const { return kLatest; }
  virtual bool Since(uint32_t) const { return true; }

  virtual void Int(std::string_view name, int32_t& v) = 0;
  virtual void UInt(std::string_view name, uint32_t& v) = 0;
  virtual void Float(std::string_view name, float& v) = 0;
  virtual void Bool(std::string_view name, bool& v) = 0;
  virtual void Char(std::string_view name, uint8_t& v) = 0;
  virtual void Int64(std::string_view name, int64_t& v) = 0;
  virtual void Pair(std::string_view name, POINT& v) = 0;
  virtual void String(std::string_view name, ds_string& v) = 0;
  virtual void Blob(std::string_view name, EmbeddedFile& file) = 0;
  virtual void FileRecord(std::string_view name, EmbeddedFile& file) = 0;

  // Parameters. The placement is the one a stored read uses; a visitor may
  // place differently (the composer always sets, so derived values follow).
  virtual void Param(std::string_view name, MediaParamTB<int32_t>& param,
                     Placement placement = Placement::Store) = 0;
  virtual void Param(std::string_view name, MediaParamTB<uint32_t>& param,
                     Placement placement = Placement::Store) = 0;
  virtual void Param(std::string_view name, MediaParamTB<POINT>& param,
                     Placement placement = Placement::Store) = 0;
  virtual void Param(std::string_view name, MediaParamTB<ds_string>& param,
                     Placement placement = Placement::Store) = 0;
  virtual void Param(std::string_view name, MediaColor& colour,
                     Placement placement = Placement::Store) = 0;
  virtual void Param(std::string_view name, UINTSclaleTo<float>& param,
                     Placement placement = Placement::Store) = 0;
  virtual void Param(std::string_view name, UINTSclaleTo<unsigned char>& param,
                     Placement placement = Placement::Store) = 0;
  virtual void Rect(std::string_view name, MediaRectangle& rect) = 0;
  virtual void Link(std::string_view name, DS_FileLink3& link) = 0;
  virtual void Guid(std::string_view name, GUID& guid) = 0;
  // The key of a GUID texture (a picture the document stores under a GUID);
  // a visitor may also put the picture into the document.
  virtual void GuidTexture(std::string_view name, GuidKey& key) = 0;

  // The section of base class Base inside an object of class Self.
  template <class Base, class Self>
  void Section(Self& self) {
    EnterSection(Base::kClassName);
    static_cast<Base&>(self).Fields(*this);
    LeaveSection();
  }

  // An object of a known class. An absent object keeps what its constructor
  // gave it (visited as one without fields where the visitor asks for that).
  // An empty name stands for the current list element itself.
  template <class T>
  void Object(std::string_view name, T& object) {
    if (!EnterObject(name)) {
      if (!VisitsAbsentObjects()) return;
      EnterAbsent(name);
    }
    object.Fields(*this);
    LeaveObject(name);
  }
  template <class T>
  void Objects(std::string_view name, std::vector<std::shared_ptr<T>>& list) {
    List(name, list, [](FieldVisitor& f, std::shared_ptr<T>& item) {
      item = std::make_shared<T>();
      f.Object("", *item);
    });
  }

  // An object whose class is chosen by name from a registry. A position that
  // names no class gets the registry's base class. An absent position keeps
  // its object; an empty one gets the base class with all its defaults, since
  // a document cannot hold a missing object.
  template <class Base, class Ptr>
  void Dispatched(std::string_view name, const ClassRegistry<Base>& registry, Ptr& object) {
    if (!EnterObject(name)) {
      if (object) return;
      EnterAbsent(name);
    }
    const std::optional<ds_string> asked = ClassName();
    const ds_string className = asked ? *asked : ds_string(Base::kClassName);
    const auto found = registry.factories.find(className);
    if (found == registry.factories.end()) {
      std::string known;
      for (const auto& entry : registry.factories) {
        known += (known.empty() ? "" : ", ") + ToUtf8(entry.first);
      }
      if (known.empty()) known = "none";
      if (asked) {
        Fail("unknown " + registry.kind + " class \"" + ToUtf8(className) + "\" (known: " + known +
             ")");
      }
      Fail("this " + registry.kind + " needs a \"class\" (known: " + known + ")");
    }
    object = found->second->Compose(*this);
    LeaveObject(name);
  }
  template <class Base, class Ptr>
  void DispatchedList(std::string_view name, const ClassRegistry<Base>& registry,
                      std::vector<Ptr>& list) {
    List(name, list, [&registry](FieldVisitor& f, Ptr& item) { f.Dispatched("", registry, item); });
  }

  // A map given as a list of entries; `each(f, key, value)` visits one entry.
  // An absent map keeps its entries; a repeated key keeps the last entry.
  template <class K, class V, class Cmp, class Each>
  void Map(std::string_view name, std::map<K, V, Cmp>& map, Each each) {
    const std::optional<std::size_t> count = EnterList(name);
    if (!count) return;
    map.clear();
    for (std::size_t i = 0; i < *count; ++i) {
      EnterElement(i);
      K key{};
      V value{};
      each(*this, key, value);
      map.insert_or_assign(std::move(key), std::move(value));
      LeaveElement();
    }
    LeaveList();
  }

  // A list; `each(f, element)` visits one element. An absent list keeps its
  // elements.
  template <class T, class Each>
  void List(std::string_view name, std::vector<T>& list, Each each) {
    const std::optional<std::size_t> count = EnterList(name);
    if (!count) return;
    list.clear();
    list.reserve(*count);
    for (std::size_t i = 0; i < *count; ++i) {
      EnterElement(i);
      each(*this, list.emplace_back());
      LeaveElement();
    }
    LeaveList();
  }

 protected:
  // A base-class section begins and ends. Its fields are visited between the
  // two calls, by name like the object's own.
  virtual void EnterSection(std::u16string_view className) = 0;
  virtual void LeaveSection() = 0;
  // Enters the named object; false when it is absent. An empty name enters
  // the current element itself, which must then be an object.
  virtual bool EnterObject(std::string_view name) = 0;
  // Enters the named position as an object that gives no fields at all.
  virtual void EnterAbsent(std::string_view name) = 0;
  // Whether an absent object of a known class is visited all the same, as
  // one without fields, for what the visitor does to every field it meets.
  virtual bool VisitsAbsentObjects() const { return false; }
  virtual void LeaveObject(std::string_view name) = 0;
  // Enters the named list and answers its length; nothing when it is absent.
  virtual std::optional<std::size_t> EnterList(std::string_view name) = 0;
  virtual void EnterElement(std::size_t index) = 0;
  virtual void LeaveElement() = 0;
  virtual void LeaveList() = 0;
  // The class the current object asks for, if it names one.
  virtual std::optional<ds_string> ClassName() = 0;
  // Ends the visit with an error about the current position.
  [[noreturn]] virtual void Fail(const std::string& message) = 0;
};

}  // namespace gd
