/*
 * Walks a JSON tree in step with a class's field list, keeping a stack of frames whose top is the
 * JSON value being read. Field methods look up their key through Find, which records the names
 * asked for and the keys taken. Entering a named object, a list or an element pushes a frame and
 * leaving it pops it; for objects and elements, CheckKeys first rejects keys that were not taken.
 * Errors carry the path held in the frames, and a throw leaves the stack as it was, so the reader
 * cannot go on afterwards.
 */
#include "tools/composer/JsonFieldReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "document/Utf.h"

namespace gd {
namespace {

using nlohmann::json;

// Join("slides[1]", "layer") gives "slides[1].layer"; an empty path, the top level, adds no dot.
std::string Join(const std::string& path, std::string_view name) {
  return path.empty() ? std::string(name) : path + "." + std::string(name);
}

// The kind of a JSON value and, for short scalars, the value itself.
std::string Describe(const json& value) {
  std::string text = value.type_name();
  if (value.is_primitive() && !value.is_null()) {
    std::string shown = value.dump();
    // 37 characters and three dots make 40, so a shortened value is no longer than the longest one
    // shown whole.
    if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
    text += " " + shown;
  }
  return text;
}

// The unary plus turns an 8-bit limit into an int, so uint8_t gives "0 to 255".
template <class T>
std::string RangeText() {
  return std::to_string(+std::numeric_limits<T>::min()) + " to " +
         std::to_string(+std::numeric_limits<T>::max());
}

// Returns -1 for a character that is no hex digit, which Colour takes as the sign of a malformed
// text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

JsonFieldReader::JsonFieldReader(const json& object, ResourceCollector& files) : files_(files) {
  if (!object.is_object()) {
    throw ComposeError("a scene must be a JSON object, not " + Describe(object));
  }
  // The root frame's empty path makes FailAt write "top level". ReadInto checks this frame's keys
  // itself, since no Leave call pops it.
  frames_.push_back(Frame{&object, "", {}, {}, false});
}

// --- Positions and messages -------------------------------------------------

const json* JsonFieldReader::Find(std::string_view name) {
  // A bare value answers the first field asked for, whatever its name, and is absent for later
  // ones: in "times": [0.1] the element 0.1 answers the field "time". In an object, a key holding
  // JSON null counts as present, so it fails the field's type check instead of keeping the
  // default.
  Frame& frame = frames_.back();
  if (!frame.node->is_object()) {
    if (frame.bareTaken) return nullptr;
    frame.bareTaken = true;
    return frame.node;
  }
  std::string key(name);
  // Names are recorded even when the key is missing, because CheckKeys lists them as the accepted
  // ones. The search keeps a name asked for twice from being listed twice, and the vector keeps
  // the order of asking.
  if (std::find(frame.asked.begin(), frame.asked.end(), key) == frame.asked.end()) {
    frame.asked.push_back(key);
  }
  const auto found = frame.node->find(key);
  if (found == frame.node->end()) return nullptr;
  frame.used.insert(std::move(key));
  return &*found;
}

// A bare value has no keys, so its own path stands: "times[0]", not "times[0].time".
std::string JsonFieldReader::PathOf(std::string_view name) const {
  const Frame& frame = frames_.back();
  return frame.node->is_object() ? Join(frame.path, name) : frame.path;
}

void JsonFieldReader::FailAt(const std::string& path, const std::string& message) const {
  throw ComposeError((path.empty() ? std::string("top level") : path) + ": " + message);
}

void JsonFieldReader::Fail(const std::string& message) { FailAt(frames_.back().path, message); }

void JsonFieldReader::WrongType(std::string_view name, const json& value,
                                const std::string& expected) const {
  FailAt(PathOf(name), "expected " + expected + ", got " + Describe(value));
}

// Run this only once all fields of the frame have been asked for; a key still waiting to be read
// would be reported as unknown. It stops at the first such key. Lists and bare values have no keys
// and pass.
void JsonFieldReader::CheckKeys(const Frame& frame) const {
  if (!frame.node->is_object()) return;
  for (const auto& [key, value] : frame.node->items()) {
    if (frame.used.count(key) != 0) continue;
    std::string expected;
    for (const auto& name : frame.asked) expected += (expected.empty() ? "" : ", ") + name;
    FailAt(frame.path, "unknown key \"" + key + "\" (" +
                           (expected.empty() ? std::string("no keys are expected here")
                                             : "expected one of: " + expected) +
                           ")");
  }
}

// --- Values -------------------------------------------------------------------

template <class T>
bool JsonFieldReader::Integer(std::string_view name, T& v) {
  const json* value = Find(name);
  if (value == nullptr) return false;
  ToInteger(name, *value, v);
  return true;
}

template <class T>
void JsonFieldReader::ToInteger(std::string_view name, const json& value, T& v) const {
  // The JSON library keeps 5, -5 and 5.0 as unsigned, signed and floating numbers. 5.0 is
  // therefore refused here although it is whole, and so is a literal too large for 64 bits, which
  // is parsed as floating.
  if (!value.is_number_integer()) {
    WrongType(name, value, std::is_signed_v<T> ? "an integer" : "an unsigned integer");
  }
  // The number is read in the type it is stored in, so a large unsigned value does not turn
  // negative before the check. std::in_range compares by value across signedness: -1 for a
  // uint32_t is refused, not wrapped, and 300 for a uint8_t fails with "300 is out of range (0 to
  // 255)".
  if (value.is_number_unsigned()) {
    const uint64_t number = value.get<uint64_t>();
    if (std::in_range<T>(number)) {
      v = static_cast<T>(number);
      return;
    }
  } else {
    const int64_t number = value.get<int64_t>();
    if (std::in_range<T>(number)) {
      v = static_cast<T>(number);
      return;
    }
  }
  FailAt(PathOf(name), value.dump() + " is out of range (" + RangeText<T>() + ")");
}

bool JsonFieldReader::Text(std::string_view name, std::string& v) {
  const json* value = Find(name);
  if (value == nullptr) return false;
  if (!value->is_string()) WrongType(name, *value, "a string");
  v = StoredText(name, *value);
  return true;
}

const std::string& JsonFieldReader::StoredText(std::string_view name, const json& value) const {
  const std::string& text = value.get_ref<const std::string&>();
  if (text.find('\0') != std::string::npos) {
    FailAt(PathOf(name), "a text cannot hold U+0000 (a document's text ends there)");
  }
  return text;
}

// A colour as its stored number 0x00BBGGRR, or as text "#RRGGBB".
bool JsonFieldReader::Colour(std::string_view name, uint32_t& v) {
  const json* value = Find(name);
  if (value == nullptr) return false;
  if (value->is_number()) {
    // A number is taken in stored byte order, so 255 is full red, the same as "#FF0000".
    ToInteger(name, *value, v);
    return true;
  }
  if (!value->is_string()) WrongType(name, *value, "a colour (\"#RRGGBB\" or a number)");
  const std::string& text = value->get_ref<const std::string&>();
  // Collects the digits in written order, red highest, and swaps red and blue at the end:
  // "#FF8000" gives rgb 0xFF8000 and is stored as 0x000080FF. A bad digit ends the loop, and the
  // failure below is thrown before v is touched.
  uint32_t rgb = 0;
  bool valid = text.size() == 7 && text[0] == '#';
  for (std::size_t i = 1; valid && i < text.size(); ++i) {
    const int digit = HexDigit(text[i]);
    valid = digit >= 0;
    rgb = (rgb << 4) | static_cast<uint32_t>(digit);
  }
  if (!valid) FailAt(PathOf(name), "\"" + text + "\" is not a colour of the form \"#RRGGBB\"");
  // Stored with red in the lowest byte.
  v = ((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16);
  return true;
}

void JsonFieldReader::Int(std::string_view name, int32_t& v) { Integer(name, v); }
void JsonFieldReader::UInt(std::string_view name, uint32_t& v) { Integer(name, v); }
void JsonFieldReader::Char(std::string_view name, uint8_t& v) { Integer(name, v); }
void JsonFieldReader::Int64(std::string_view name, int64_t& v) { Integer(name, v); }

void JsonFieldReader::Float(std::string_view name, float& v) {
  const json* value = Find(name);
  if (value == nullptr) return;
  if (!value->is_number()) WrongType(name, *value, "a number");
  const double number = value->get<double>();
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // too. The test is made on the double, because converting a value beyond float's range is
  // undefined.
  if (!(std::fabs(number) <= std::numeric_limits<float>::max())) {
    FailAt(PathOf(name), value->dump() + " is out of range for a float");
  }
  v = static_cast<float>(number);
}

void JsonFieldReader::Bool(std::string_view name, bool& v) {
  const json* value = Find(name);
  if (value == nullptr) return;
  if (!value->is_boolean()) WrongType(name, *value, "true or false");
  v = value->get<bool>();
}

void JsonFieldReader::Pair(std::string_view name, POINT& v) {
  const json* value = Find(name);
  if (value == nullptr) return;
  // Splits by stored kind as ToInteger does, so 2147483648 is refused while 2147483647 passes.
  // Floating coordinates such as 1.0 are refused as well.
  const auto isCoordinate = [](const json& c) {
    return c.is_number_unsigned() ? std::in_range<int32_t>(c.get<uint64_t>())
                                  : c.is_number_integer() && std::in_range<int32_t>(c.get<int64_t>());
  };
  if (!value->is_array() || value->size() != 2 || !isCoordinate((*value)[0]) ||
      !isCoordinate((*value)[1])) {
    WrongType(name, *value, "a pair of 32-bit integers [x, y]");
  }
  // Both values have passed the 32-bit check, so reading them as int64_t and narrowing loses
  // nothing, whichever kind they are stored as.
  v.x = static_cast<int32_t>((*value)[0].get<int64_t>());
  v.y = static_cast<int32_t>((*value)[1].get<int64_t>());
}

void JsonFieldReader::String(std::string_view name, ds_string& v) {
  std::string text;
  if (Text(name, text)) v = FromUtf8(text);
}

void JsonFieldReader::Guid(std::string_view name, GUID& guid) {
  std::string text;
  if (!Text(name, text)) return;
  const auto parsed = ParseGuid(FromUtf8(text));
  if (!parsed) {
    FailAt(PathOf(name), "\"" + text + "\" is not a GUID of the form "
                         "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
  }
  guid = *parsed;
}

void JsonFieldReader::GuidTexture(std::string_view name, GuidKey& key) {
  const json* value = Find(name);
  if (value == nullptr) {
    // Left out: the object's key keeps its name and flag, under a GUID of
    // the scene and the place rather than the random one it was made with.
    key.guid = files_.GuidOfPlace(PathOf(name));
    return;
  }
  if (!value->is_object()) WrongType(name, *value, "a GUID texture: {\"file\"} or {\"guid\", \"name\", \"flag\"}");
  // From here names refer to the texture's own keys. The frame stays on the stack until the key is
  // built, so that errors from the collector can be reported at its "file".
  frames_.push_back(Frame{value, PathOf(name), {}, {}, false});
  std::string file;
  const bool hasFile = Text("file", file);
  GUID guid;
  // Guid leaves its variable untouched when the key is missing and does not say so, hence the
  // separate question. Asking with contains alone would not mark the key as taken; the Guid call
  // does that.
  const bool hasGuid = frames_.back().node->contains("guid");
  Guid("guid", guid);
  ds_string keyName;
  String("name", keyName);
  bool flag = true;
  Bool("flag", flag);
  // Checked before the collector is called, so a misspelt key fails before a picture is read.
  CheckKeys(frames_.back());
  if (hasFile) {
    try {
      key = files_.GuidTexture(file, hasGuid ? std::optional<GUID>(guid) : std::nullopt, std::move(keyName), flag);
    } catch (const ComposeError& error) {
      FailAt(PathOf("file"), error.what());
    }
  } else {
    if (!hasGuid) Fail("a GUID texture needs \"file\" (to embed a picture) or \"guid\" (to name one)");
    key = GuidKey{guid, std::move(keyName), flag};
  }
  frames_.pop_back();
}

// --- Parameters: always set, so derived values and controls follow ---------------

void JsonFieldReader::Param(std::string_view name, MediaParamTB<int32_t>& param, Placement) {
  // The zero is only a place to read into. Set runs just when the key was present; otherwise it
  // would replace the constructor's value with 0.
  int32_t v = 0;
  if (Integer(name, v)) param.Set(v);
}

void JsonFieldReader::Param(std::string_view name, MediaParamTB<uint32_t>& param, Placement) {
  uint32_t v = 0;
  if (Integer(name, v)) param.Set(v);
}

void JsonFieldReader::Param(std::string_view name, MediaParamTB<POINT>& param, Placement) {
  // Pair does not report whether the key was there, so v starts as the current value and Set runs
  // either way: a missing key sets the same value again.
  POINT v = param.Value();
  Pair(name, v);
  param.Set(v);
}

void JsonFieldReader::Param(std::string_view name, MediaParamTB<ds_string>& param, Placement) {
  std::string text;
  if (Text(name, text)) param.Set(FromUtf8(text));
}

void JsonFieldReader::Param(std::string_view name, MediaColor& colour, Placement) {
  uint32_t v = 0;
  if (Colour(name, v)) colour.Set(v);
}

void JsonFieldReader::Param(std::string_view name, UINTSclaleTo<float>& param, Placement) {
  uint32_t v = 0;
  if (Integer(name, v)) param.Set(v);
}

void JsonFieldReader::Param(std::string_view name, UINTSclaleTo<unsigned char>& param,
                            Placement) {
  uint32_t v = 0;
  if (Integer(name, v)) param.Set(v);
}

void JsonFieldReader::Rect(std::string_view name, MediaRectangle& rect) {
  if (!EnterObject(name)) return;
  // Edges are set in the order of this table, whatever the order in the JSON: {"right": 5, "left":
  // 1} sets left first.
  const std::pair<const char*, MediaParamTB<int32_t>*> edges[] = {
      {"left", &rect.Left()},       {"right", &rect.Right()},        {"top", &rect.Top()},
      {"bottom", &rect.Bottom()},   {"centreX", &rect.CentreX()},    {"centreY", &rect.CentreY()}};
  for (const auto& [edge, param] : edges) {
    int32_t v = 0;
    if (Integer(edge, v)) param->Set(v);
  }
  LeaveObject(name);
}

// --- Files ------------------------------------------------------------------------

EmbeddedFile JsonFieldReader::File(std::string_view name, const json& value,
                                   bool libraryAllowed) {
  // Taken before a frame is pushed, since PathOf answers for the top frame and would afterwards
  // name a key inside the value.
  const std::string path = PathOf(name);
  if (value.is_string()) {
    const std::string& written = StoredText(name, value);
    // The collector is not given the JSON position, so its error is caught and thrown again with
    // the path in front.
    try {
      return files_.ReadFile(written);
    } catch (const ComposeError& error) {
      FailAt(path, error.what());
    }
  }
  if (!libraryAllowed || !value.is_object()) {
    WrongType(name, value,
              libraryAllowed ? "a file path or {\"library\", \"id\"}" : "a file path");
  }
  frames_.push_back(Frame{&value, path, {}, {}, false});
  EmbeddedFile file;
  std::string library;
  const bool hasLibrary = Text("library", library);
  const bool hasId = Integer("id", file.resourceId);
  // Unknown keys are reported before missing ones: {"libary": "a.dll", "id": 3} names the misspelt
  // key instead of only saying that "library" is needed.
  CheckKeys(frames_.back());
  if (!hasLibrary || !hasId) Fail("a library resource needs both \"library\" and \"id\"");
  file.library = FromUtf8(library);
  frames_.pop_back();
  return file;
}

void JsonFieldReader::Blob(std::string_view name, EmbeddedFile& file) {
  // False refuses the library form, so a blob has to be given as a file path.
  if (const json* value = Find(name)) file = File(name, *value, false);
}

void JsonFieldReader::FileRecord(std::string_view name, EmbeddedFile& file) {
  if (const json* value = Find(name)) file = File(name, *value, true);
}

void JsonFieldReader::Link(std::string_view name, DS_FileLink3& link) {
  const json* value = Find(name);
  if (value == nullptr) return;
  if (!value->is_object()) {
    WrongType(name, *value,
              "a link: {\"library\", \"id\"}, {\"file\"} or {\"frames\", \"times\"}");
  }
  // LinkTarget reads from the top frame, so this one has to be in place before the call and is
  // popped after it.
  frames_.push_back(Frame{value, PathOf(name), {}, {}, false});
  // Stored like a loaded link: what a link feeds (the loaded picture) is made
  // when the object is put on a device, and a notification now would load it
  // from whichever document the process is playing.
  // Meshes and effects travel in the other files' section, pictures in their own.
  link.Store(LinkTarget(dynamic_cast<DS_ImageFileLink*>(&link) != nullptr));
  frames_.pop_back();
}

// The target of the link in the current frame: a library resource, an
// embedded picture, or an embedded animated picture.
FileKey JsonFieldReader::LinkTarget(bool picture) {
  std::string library;
  int64_t id = 0;
  std::string file;
  std::vector<ds_string> frames;
  std::vector<float> times;
  const bool hasLibrary = Text("library", library);
  const bool hasId = Integer("id", id);
  const bool hasFile = Text("file", file);
  // Presence is asked apart from reading the lists, because an empty list and a missing one both
  // leave the vector empty.
  const bool hasFrames = frames_.back().node->contains("frames");
  const bool hasTimes = frames_.back().node->contains("times");
  // An element can be a bare value: Find hands it to the single field the routine asks for.
  List("frames", frames, [](FieldVisitor& f, ds_string& frame) { f.String("frame", frame); });
  List("times", times, [](FieldVisitor& f, float& time) { f.Float("time", time); });
  CheckKeys(frames_.back());

  // Half a form counts as that form: {"id": 5} gives 1 and fails below for its missing "library",
  // while "file" together with "times" gives 2 and is refused here.
  const int forms = int{hasLibrary || hasId} + int{hasFile} + int{hasFrames || hasTimes};
  if (forms != 1) {
    Fail(std::string(forms == 0 ? "a link needs" : "a link takes only one of") +
         " \"library\" and \"id\", \"file\", or \"frames\" and \"times\"");
  }
  if (hasLibrary || hasId) {
    if (!hasLibrary) Fail("a library link needs \"library\"");
    if (!hasId) Fail("a library link needs \"id\"");
    return FileKey{FromUtf8(library), id};
  }
  if (hasFile) {
    try {
      return picture ? files_.Picture(file) : files_.OtherFile(file);
    } catch (const ComposeError& error) {
      FailAt(PathOf("file"), error.what());
    }
  }
  // Only the animated form is left at this point. Empty "frames" is refused first, so "times"
  // given alone is told about the missing frames and not about a count that differs.
  if (frames.empty()) FailAt(PathOf("frames"), "an animated picture needs at least one frame");
  if (times.size() != frames.size()) {
    Fail(std::to_string(frames.size()) + " frames need as many \"times\", not " +
         std::to_string(times.size()));
  }
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (times[i] < 0) {
      FailAt(PathOf("times") + "[" + std::to_string(i) + "]", "a frame time cannot be negative");
    }
  }
  // The list was read as document strings, while the collector takes UTF-8 paths, so they are
  // converted back.
  std::vector<std::string> paths;
  for (const auto& frame : frames) paths.push_back(ToUtf8(frame));
  try {
    return files_.AnimatedPicture(paths, times);
  } catch (const ComposeError& error) {
    FailAt(PathOf("frames"), error.what());
  }
}

// --- Structure ------------------------------------------------------------------

// A base-class section's fields share the object's JSON keys.
void JsonFieldReader::EnterSection(std::u16string_view) {}
void JsonFieldReader::LeaveSection() {}

bool JsonFieldReader::EnterObject(std::string_view name) {
  // An empty name means that the current frame is itself the object, as for a list element. No
  // frame is pushed then, and LeaveObject called with an empty name pops none; the two must keep
  // matching.
  if (name.empty()) {
    const Frame& frame = frames_.back();
    if (!frame.node->is_object()) {
      FailAt(frame.path, "expected an object, got " + Describe(*frame.node));
    }
    return true;
  }
  const json* value = Find(name);
  if (value == nullptr) return false;
  if (!value->is_object()) WrongType(name, *value, "an object");
  frames_.push_back(Frame{value, PathOf(name), {}, {}, false});
  return true;
}

void JsonFieldReader::EnterAbsent(std::string_view name) {
  // With no keys in it, every lookup in this frame finds nothing and the frame passes CheckKeys,
  // yet its path still tells GuidTexture the place. The object is static because the frame keeps
  // only a pointer to it.
  static const json kNoFields = json::object();
  frames_.push_back(Frame{&kNoFields, PathOf(name), {}, {}, false});
}

void JsonFieldReader::LeaveObject(std::string_view name) {
  if (name.empty()) return;  // the element's own frame is checked when it is left
  CheckKeys(frames_.back());
  frames_.pop_back();
}

std::optional<std::size_t> JsonFieldReader::EnterList(std::string_view name) {
  // An empty name means that the current value is itself the list, as in a list of lists, and its
  // path is kept. A missing key returns nullopt, which differs from 0 for a list that is given but
  // empty.
  const json* value = name.empty() ? frames_.back().node : Find(name);
  if (value == nullptr) return std::nullopt;
  if (!value->is_array()) WrongType(name, *value, "a list");
  frames_.push_back(Frame{value, name.empty() ? frames_.back().path : PathOf(name), {}, {}, false});
  return value->size();
}

void JsonFieldReader::EnterElement(std::size_t index) {
  const Frame& list = frames_.back();
  // Everything needed from `list` is read before the push, which may move the stack's storage and
  // leave that reference dangling. The node pointers lead into the JSON tree and are not affected.
  Frame element{&(*list.node)[index], list.path + "[" + std::to_string(index) + "]", {}, {}, false};
  frames_.push_back(std::move(element));
}

void JsonFieldReader::LeaveElement() {
  // An element given as a bare value passes; one given as an object has its leftover keys rejected
  // here.
  CheckKeys(frames_.back());
  frames_.pop_back();
}

// A list has no keys of its own, and its elements were checked as they were left, so popping is
// enough.
void JsonFieldReader::LeaveList() { frames_.pop_back(); }

std::optional<ds_string> JsonFieldReader::ClassName() {
  // Going through Find marks "class" as taken, so CheckKeys accepts it along with the object's
  // fields.
  const json* value = Find("class");
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) WrongType("class", *value, "a class name");
  return FromUtf8(value->get_ref<const std::string&>());
}

}  // namespace gd
