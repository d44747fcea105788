/*
 * Turns stored fields into live values and into the text a trace shows. Each read routine takes
 * its values from the archive in a fixed order, puts them into the object and then passes the
 * tracer a name with the formatted value. The name reaches the trace alone, so position in the
 * stream decides what a value means. The rectangle writer must therefore keep to the order of its
 * reader.
 */
#include "document/Fields.h"

#include <cstdio>

#include "document/DocumentError.h"
#include "document/Utf.h"

namespace gd {

std::string FormatValue(int32_t v) { return std::to_string(v); }
std::string FormatValue(uint32_t v) { return std::to_string(v); }
std::string FormatValue(int64_t v) { return std::to_string(v); }
// A byte shows as a number, not a character: 65 gives "65", not "A".
std::string FormatValue(uint8_t v) { return std::to_string(v); }
std::string FormatValue(bool v) { return v ? "true" : "false"; }

std::string FormatValue(float v) {
  char text[32];
  // Keeps six significant digits, so the trace can round: 1234567 shows as 1.23457e+06.
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

std::string FormatValue(const POINT& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
}

std::string FormatValue(const ds_string& v) {
  return QuotedText(v);
}

std::string FormatFile(const EmbeddedFile& file) {
  std::string text = FormatValue(file.name) + ", " + std::to_string(file.size()) + " bytes";
  // Either part alone is enough to show the origin; a file with neither shows just its name and
  // size.
  if (file.resourceId != 0 || !file.library.empty()) {
    text += ", resource " + std::to_string(file.resourceId) + " of " + FormatValue(file.library);
  }
  return text;
}

std::string FormatLink(const FileKey& key) {
  return FormatValue(key.path) + " #" + std::to_string(key.key);
}

void FieldReader::Param(std::string_view name, MediaColor& colour, Placement placement) {
  uint32_t v = colour.Value();
  Primitive(v);
  Place(colour, v, placement);
  char text[16];
  // Pads to eight digits, so 255 shows as 0x000000FF.
  std::snprintf(text, sizeof text, "0x%08X", v);
  Trace(name, text);
}

void FieldReader::Rect(std::string_view name, MediaRectangle& rect) {
  int32_t v[6] = {};
  // All six are read before any is stored, so a read that throws leaves the rectangle unchanged.
  for (auto& edge : v) ar_.ReadInt(edge);
  rect.Left().Store(v[0]);
  rect.Right().Store(v[1]);
  rect.Top().Store(v[2]);
  rect.Bottom().Store(v[3]);
  rect.CentreX().Store(v[4]);
  rect.CentreY().Store(v[5]);
  Trace(name, "left " + FormatValue(v[0]) + ", right " + FormatValue(v[1]) + ", top " +
                  FormatValue(v[2]) + ", bottom " + FormatValue(v[3]) + ", centre (" +
                  FormatValue(v[4]) + ", " + FormatValue(v[5]) + ")");
}

void FieldReader::Link(std::string_view name, DS_FileLink3& link) {
  FileKey key;  // read into a fresh key: an empty stored path stays empty
  ar_.ReadString(key.path);
  ar_.ReadInt64(key.key);
  link.Store(key);
  Trace(name, FormatLink(key));
}

void FieldReader::Guid(std::string_view name, GUID& guid) {
  ds_string text;
  ar_.ReadString(text);
  const auto parsed = ParseGuid(text);
  if (!parsed) throw DocumentFormatError("malformed GUID " + QuotedText(text));
  // Reached only with well-formed text; otherwise the caller's GUID keeps its value.
  guid = *parsed;
  Trace(name, ToUtf8(text));
}

void FieldReader::GuidTexture(std::string_view name, GuidKey& key) {
  ds_string text;
  ar_.ReadString(text);
  const auto parsed = ParseGuid(text);
  if (!parsed) throw DocumentFormatError("malformed GUID " + QuotedText(text));
  // Built aside, so a failure in the name or flag leaves the caller's key whole.
  GuidKey read{*parsed, {}, true};
  ar_.ReadString(read.name);
  ar_.ReadBool(read.flag);
  key = std::move(read);
  Trace(name, ToUtf8(text) + ", name " + FormatValue(key.name) + ", flag " + FormatValue(key.flag));
}

void FieldWriter::Rect(std::string_view, const MediaRectangle& rect) {
  // Same order as FieldReader::Rect; changing one alone would swap edges on loading.
  for (int32_t edge : {rect.Left().Value(), rect.Right().Value(), rect.Top().Value(),
                       rect.Bottom().Value(), rect.CentreX().Value(), rect.CentreY().Value()}) {
    ar_.WriteInt(edge);
  }
}

}  // namespace gd
