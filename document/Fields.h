#pragma once
// Stored fields, listed once per class.
//
// Every stored class lists its fields in stream order in one member template,
//
//   template <class F> void Fields(F& f) {
//     f.Param("fadeIn", fadeIn_);
//     if (f.Since(2)) f.String("title", title_);
//     f.template Section<Base>(*this);
//   }
//
// and that one list is both its read routine (F = FieldReader) and its write
// routine (F = FieldWriter), so what a class writes is always exactly what it
// reads; FieldVisitor (document/FieldVisitor.h) runs the same list to build
// an object from a description given by field name. The version decides which
// fields are present: a reader passes the stored version, a writer the class's
// current one. Field names serve the tracer that `inspect` attaches, and are
// the keys a scene description uses.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "document/Archive.h"
#include "document/FieldVisitor.h"  // Placement, and a third way to run Fields()
#include "document/FileLink.h"
#include "document/Guid.h"
#include "document/Header.h"
#include "document/Registry.h"
#include "document/Tracer.h"
#include "params/MediaParamT.h"
#include "params/MediaRectangle.h"
#include "params/ScaledParam.h"

namespace gd {

// Text shown by the tracer for each kind of value.
std::string FormatValue(int32_t v);
std::string FormatValue(uint32_t v);
std::string FormatValue(int64_t v);
std::string FormatValue(float v);
std::string FormatValue(bool v);
std::string FormatValue(uint8_t v);
std::string FormatValue(const POINT& v);
std::string FormatValue(const ds_string& v);
std::string FormatFile(const EmbeddedFile& file);
std::string FormatLink(const FileKey& key);

class FieldReader {
 public:
  FieldReader(DS_IOF_Virtual& ar, uint32_t version) : ar_(ar), version_(version) {}

  DS_IOF_Virtual& Archive() const { return ar_; }
  uint32_t Version() const { return version_; }
  bool Since(uint32_t v) const { return version_ >= v; }

  void Int(std::string_view name, int32_t& v) { Value(name, v); }
  void UInt(std::string_view name, uint32_t& v) { Value(name, v); }
  void Float(std::string_view name, float& v) { Value(name, v); }
  void Bool(std::string_view name, bool& v) { Value(name, v); }
  void Char(std::string_view name, uint8_t& v) { Value(name, v); }
  void Int64(std::string_view name, int64_t& v) { Value(name, v); }
  void Pair(std::string_view name, POINT& v) { Value(name, v); }
  void String(std::string_view name, ds_string& v) { Value(name, v); }
  void Blob(std::string_view name, EmbeddedFile& file) {
    ar_.ReadBlob(file);
    Trace(name, FormatFile(file));
  }
  void FileRecord(std::string_view name, EmbeddedFile& file) {
    ar_.ReadFileRecord(file);
    Trace(name, FormatFile(file));
  }

  template <class T>
  void Param(std::string_view name, MediaParamTB<T>& param, Placement placement = Placement::Store) {
    T v = param.Value();
    Primitive(v);
    Place(param, v, placement);
    Trace(name, FormatValue(v));
  }
  void Param(std::string_view name, MediaColor& colour, Placement placement = Placement::Store);
  template <class T>
  void Param(std::string_view name, UINTSclaleTo<T>& param, Placement placement = Placement::Store) {
    uint32_t v = param.Value();
    Primitive(v);
    Place(param, v, placement);
    Trace(name, FormatValue(v) + " (x" + FormatValue(param.Scale()) + " + " +
                    FormatValue(param.Offset()) + ")");
  }
  // Six integers, each placed without notification.
  void Rect(std::string_view name, MediaRectangle& rect);
  // A file link: its path and key, placed without notification.
  void Link(std::string_view name, DS_FileLink3& link);
  // A GUID stored as registry-format text; malformed text is damage.
  void Guid(std::string_view name, GUID& guid);
  // The key of a GUID texture: the GUID as registry-format text, its name
  // and its flag.
  void GuidTexture(std::string_view name, GuidKey& key);

  // The section of base class Base inside an object of class Self.
  template <class Base, class Self>
  void Section(Self& self) {
    const ObjectHeader header = ReadHeader(ar_);
    TraceScope scope(ar_, header);
    FieldReader base(ar_, header.version);
    static_cast<Base&>(self).Fields(base);
  }

  // An object whose class the reader already knows: its stored name is read
  // and dropped, its version handed to its read routine.
  template <class T>
  void Object(std::string_view name, T& object) {
    TraceName(name);
    const ObjectHeader header = ReadHeader(ar_);
    TraceScope scope(ar_, header);
    object.Read(ar_, header.version);
  }
  template <class T>
  void Objects(std::string_view name, std::vector<std::shared_ptr<T>>& list) {
    List(name, list, [](FieldReader& f, std::shared_ptr<T>& item) {
      item = std::make_shared<T>();
      f.Object("", *item);
    });
  }

  // An object whose class the stored name chooses from a registry.
  template <class Base, class Ptr>
  void Dispatched(std::string_view name, const ClassRegistry<Base>& registry, Ptr& object) {
    TraceName(name);
    object = ReadDispatched(registry, ar_);
  }
  template <class Base, class Ptr>
  void DispatchedList(std::string_view name, const ClassRegistry<Base>& registry,
                      std::vector<Ptr>& list) {
    List(name, list, [&registry](FieldReader& f, Ptr& item) { f.Dispatched("", registry, item); });
  }

  // A counted map; `each(f, key, value)` reads one entry. A repeated key
  // keeps the last entry.
  template <class K, class V, class Cmp, class Each>
  void Map(std::string_view name, std::map<K, V, Cmp>& map, Each each) {
    const uint32_t count = ReadCount(ar_);
    if (auto* tracer = ar_.Tracer()) tracer->BeginList(name, count);
    map.clear();
    for (uint32_t i = 0; i < count; ++i) {
      K key{};
      V value{};
      each(*this, key, value);
      map.insert_or_assign(std::move(key), std::move(value));
    }
    if (auto* tracer = ar_.Tracer()) tracer->EndList();
  }

  // A counted list; `each(f, element)` reads one element.
  template <class T, class Each>
  void List(std::string_view name, std::vector<T>& list, Each each) {
    const uint32_t count = ReadCount(ar_);
    if (auto* tracer = ar_.Tracer()) tracer->BeginList(name, count);
    list.clear();
    list.reserve(count);
    for (uint32_t i = 0; i < count; ++i) each(*this, list.emplace_back());
    if (auto* tracer = ar_.Tracer()) tracer->EndList();
  }

 private:
  template <class T>
  void Value(std::string_view name, T& v) {
    Primitive(v);
    Trace(name, FormatValue(v));
  }
  void Primitive(int32_t& v) { ar_.ReadInt(v); }
  void Primitive(uint32_t& v) { ar_.ReadUInt(v); }
  void Primitive(float& v) { ar_.ReadFloat(v); }
  void Primitive(bool& v) { ar_.ReadBool(v); }
  void Primitive(uint8_t& v) { ar_.ReadChar(v); }
  void Primitive(int64_t& v) { ar_.ReadInt64(v); }
  void Primitive(POINT& v) { ar_.ReadIntPair(v); }
  void Primitive(ds_string& v) { ar_.ReadString(v); }

  template <class P, class T>
  static void Place(P& param, const T& v, Placement placement) {
    if (placement == Placement::Set) {
      param.Set(v);
    } else {
      param.Store(v);
    }
  }
  void Trace(std::string_view name, const std::string& value) {
    if (auto* tracer = ar_.Tracer()) tracer->Field(name, value);
  }
  void TraceName(std::string_view name) {
    if (!name.empty()) Trace(name, "");
  }

  DS_IOF_Virtual& ar_;
  uint32_t version_;
};

class FieldWriter {
 public:
  FieldWriter(DS_IOF_Virtual& ar, uint32_t version) : ar_(ar), version_(version) {}

  DS_IOF_Virtual& Archive() const { return ar_; }
  uint32_t Version() const { return version_; }
  bool Since(uint32_t v) const { return version_ >= v; }

  void Int(std::string_view, const int32_t& v) { ar_.WriteInt(v); }
  void UInt(std::string_view, const uint32_t& v) { ar_.WriteUInt(v); }
  void Float(std::string_view, const float& v) { ar_.WriteFloat(v); }
  void Bool(std::string_view, const bool& v) { ar_.WriteBool(v); }
  void Char(std::string_view, const uint8_t& v) { ar_.WriteChar(v); }
  void Int64(std::string_view, const int64_t& v) { ar_.WriteInt64(v); }
  void Pair(std::string_view, const POINT& v) { ar_.WriteIntPair(v); }
  void String(std::string_view, const ds_string& v) { ar_.WriteString(v); }
  void Blob(std::string_view, const EmbeddedFile& file) { ar_.WriteBlob(file); }
  void FileRecord(std::string_view, const EmbeddedFile& file) { ar_.WriteFileRecord(file); }

  template <class T>
  void Param(std::string_view, const MediaParamTB<T>& param, Placement = Placement::Store) {
    Primitive(param.Value());
  }
  void Rect(std::string_view name, const MediaRectangle& rect);
  void Link(std::string_view, const DS_FileLink3& link) {
    ar_.WriteString(link.Path());
    ar_.WriteInt64(link.Number());
  }
  void Guid(std::string_view, const GUID& guid) { ar_.WriteString(FormatGuid(guid)); }
  void GuidTexture(std::string_view, const GuidKey& key) {
    ar_.WriteString(FormatGuid(key.guid));
    ar_.WriteString(key.name);
    ar_.WriteBool(key.flag);
  }

  template <class Base, class Self>
  void Section(Self& self) {
    WriteHeader(ar_, Base::kClassName, Base::kVersion);
    FieldWriter base(ar_, Base::kVersion);
    static_cast<Base&>(self).Fields(base);
  }

  template <class T>
  void Object(std::string_view, const T& object) {
    object.Write(ar_);
  }
  template <class T>
  void Objects(std::string_view name, std::vector<std::shared_ptr<T>>& list) {
    List(name, list, [](FieldWriter& f, const std::shared_ptr<T>& item) { f.Object("", *item); });
  }

  template <class Base, class Ptr>
  void Dispatched(std::string_view, const ClassRegistry<Base>&, const Ptr& object) {
    if (!object) throw std::logic_error("cannot write a missing object");
    object->Write(ar_);
  }
  template <class Base, class Ptr>
  void DispatchedList(std::string_view name, const ClassRegistry<Base>& registry,
                      std::vector<Ptr>& list) {
    List(name, list, [&registry](FieldWriter& f, const Ptr& item) {
      f.Dispatched("", registry, item);
    });
  }

  template <class K, class V, class Cmp, class Each>
  void Map(std::string_view, std::map<K, V, Cmp>& map, Each each) {
    ar_.WriteSize(static_cast<uint32_t>(map.size()));
    for (auto& [stored, value] : map) {
      K key = stored;  // entries are written through the same routine that reads them
      each(*this, key, value);
    }
  }

  template <class T, class Each>
  void List(std::string_view, std::vector<T>& list, Each each) {
    ar_.WriteSize(static_cast<uint32_t>(list.size()));
    for (auto& element : list) each(*this, element);
  }

 private:
  void Primitive(const int32_t& v) { ar_.WriteInt(v); }
  void Primitive(const uint32_t& v) { ar_.WriteUInt(v); }
  void Primitive(const POINT& v) { ar_.WriteIntPair(v); }
  void Primitive(const ds_string& v) { ar_.WriteString(v); }

  DS_IOF_Virtual& ar_;
  uint32_t version_;
};

}  // namespace gd
