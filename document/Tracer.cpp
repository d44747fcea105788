/*
 * Turns each reported header, list and field into one output line, indented by a depth that the
 * Begin calls raise and the End calls lower, so the two must come in pairs.
 */
#include "document/Tracer.h"

#include "document/Utf.h"

namespace gd {

void TextTracer::Indent() { out_ << std::string(static_cast<size_t>(depth_) * 2, ' '); }

void TextTracer::EndLine() {
  out_ << cuts_ << '\n';
  cuts_.clear();
}

// Notes are appended, not replaced, because several texts may be cut before the next line ends;
// EndLine writes them all and clears them.
void TextTracer::TextCut(std::u16string_view stored) {
  cuts_ += " (stored as " + QuotedText(stored) + ", cut at the first U+0000)";
}

void TextTracer::BeginObject(std::string_view className, uint32_t version) {
  Indent();
  out_ << className << " (version " << version << ")";
  EndLine();
  ++depth_;
}

void TextTracer::EndObject() { --depth_; }

void TextTracer::BeginList(std::string_view name, uint32_t count) {
  Indent();
  out_ << name << ": " << count << (count == 1 ? " entry" : " entries");
  EndLine();
  ++depth_;
}

void TextTracer::EndList() { --depth_; }

void TextTracer::Field(std::string_view name, std::string_view value) {
  Indent();
  if (value.empty()) {
    out_ << name << ":";  // a label for the object that follows
  } else {
    out_ << name << " = " << value;
  }
  EndLine();
}

}  // namespace gd
