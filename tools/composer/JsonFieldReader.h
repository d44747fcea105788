#pragma once
// JsonFieldReader: runs a class's Fields() list against a JSON object, taking
// each field from the key of the same name.
//
//  - A missing key keeps what the constructor gave the field.
//  - A key no field asked for is an error (a misspelt name would otherwise be
//    dropped without a word), and so is a value of the wrong type or range.
//  - Parameters are placed with Set, so values derived from them follow;
//    links are stored, as a load stores them (what they feed is made when
//    the object is put on a device).
//  - A base-class section's fields sit in the same JSON object as the
//    class's own.
//  - A dispatched position is an object naming its class,
//    {"class": "DS_2D_Light", ...fields}; without "class" it is the
//    position's base class.
//  - A list element whose routine reads one value may be given as that bare
//    value ("times": [0.1, 0.2]).
//  - Links, blobs and file records name files, which are read and embedded
//    through a ResourceCollector.
//  - No text may hold U+0000: a document's text ends at a zero code unit,
//    so it would not read back as written.
//
// Every error is a ComposeError whose message starts with the JSON path of
// the culprit, e.g. "slides[1].layer.camera.zoom: expected an unsigned
// integer, got string". After an error the reader is not usable any more.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "document/FieldVisitor.h"
#include "tools/composer/ComposeError.h"
#include "tools/composer/ResourceCollector.h"

namespace gd {

class JsonFieldReader final : public FieldVisitor {
 public:
  // `object` and `files` must outlive the reader.
  JsonFieldReader(const nlohmann::json& object, ResourceCollector& files);

  // Fills `object` from the whole JSON object, then rejects the keys it did
  // not ask for.
  template <class T>
  void ReadInto(T& object) {
    object.Fields(static_cast<FieldVisitor&>(*this));
    CheckKeys(frames_.front());
  }

  void Int(std::string_view name, int32_t& v) override;
  void UInt(std::string_view name, uint32_t& v) override;
  void Float(std::string_view name, float& v) override;
  void Bool(std::string_view name, bool& v) override;
  void Char(std::string_view name, uint8_t& v) override;
  void Int64(std::string_view name, int64_t& v) override;
  void Pair(std::string_view name, POINT& v) override;
  void String(std::string_view name, ds_string& v) override;
  void Blob(std::string_view name, EmbeddedFile& file) override;
  void FileRecord(std::string_view name, EmbeddedFile& file) override;

  void Param(std::string_view name, MediaParamTB<int32_t>& param, Placement placement) override;
  void Param(std::string_view name, MediaParamTB<uint32_t>& param, Placement placement) override;
  void Param(std::string_view name, MediaParamTB<POINT>& param, Placement placement) override;
  void Param(std::string_view name, MediaParamTB<ds_string>& param, Placement placement) override;
  void Param(std::string_view name, MediaColor& colour, Placement placement) override;
  void Param(std::string_view name, UINTSclaleTo<float>& param, Placement placement) override;
  void Param(std::string_view name, UINTSclaleTo<unsigned char>& param,
             Placement placement) override;
  void Rect(std::string_view name, MediaRectangle& rect) override;
  void Link(std::string_view name, DS_FileLink3& link) override;
  void Guid(std::string_view name, GUID& guid) override;
  // {"file": "mask.png"} embeds the picture as a GUID texture under a new
  // GUID; "guid", "name" and "flag" give the key's parts (with "file" they
  // choose the stored key, without it they name a texture embedded elsewhere).
  // Left out, the key takes a GUID made from the scene and its place.
  void GuidTexture(std::string_view name, GuidKey& key) override;

 protected:
  void EnterSection(std::u16string_view className) override;
  void LeaveSection() override;
  bool EnterObject(std::string_view name) override;
  void EnterAbsent(std::string_view name) override;
  // So that the GUID textures of an absent object get GUIDs of their place.
  bool VisitsAbsentObjects() const override { return true; }
  void LeaveObject(std::string_view name) override;
  std::optional<std::size_t> EnterList(std::string_view name) override;
  void EnterElement(std::size_t index) override;
  void LeaveElement() override;
  void LeaveList() override;
  std::optional<ds_string> ClassName() override;
  [[noreturn]] void Fail(const std::string& message) override;

 private:
  // One JSON value being visited: an object whose keys are fields, a list,
  // or a bare value standing for an element's one field.
  struct Frame {
    const nlohmann::json* node;
    std::string path;
    std::vector<std::string> asked;  // every field name asked for, in order
    std::set<std::string> used;      // the keys that were present and taken
    bool bareTaken = false;
  };

  // The value of field `name` in the current frame, or null when absent.
  const nlohmann::json* Find(std::string_view name);
  // The path of field `name` of the current frame, for messages.
  std::string PathOf(std::string_view name) const;
  [[noreturn]] void FailAt(const std::string& path, const std::string& message) const;
  [[noreturn]] void WrongType(std::string_view name, const nlohmann::json& value,
                              const std::string& expected) const;
  void CheckKeys(const Frame& frame) const;

  // Reads an integer field into v, checking its range; false when absent.
  template <class T>
  bool Integer(std::string_view name, T& v);
  template <class T>
  void ToInteger(std::string_view name, const nlohmann::json& value, T& v) const;
  bool Text(std::string_view name, std::string& v);
  // The text of a string value that is stored in the document.
  const std::string& StoredText(std::string_view name, const nlohmann::json& value) const;
  bool Colour(std::string_view name, uint32_t& v);
  // A file to embed: a path, or a library resource {"library", "id"}.
  EmbeddedFile File(std::string_view name, const nlohmann::json& value, bool libraryAllowed);
  FileKey LinkTarget(bool picture);

  ResourceCollector& files_;
  std::vector<Frame> frames_;
};

}  // namespace gd
