#pragma once
// Watching a document as it is read: the loader reports every object header,
// list and field to a tracer attached to the archive. `glimmerdeck inspect`
// prints the tree this way, with the versions and values actually stored.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "params/ParamTypes.h"

namespace gd {

class DS_IOF_Tracer {
 public:
  virtual ~DS_IOF_Tracer() = default;
  virtual void BeginObject(std::string_view className, uint32_t version) = 0;
  virtual void EndObject() = 0;
  virtual void BeginList(std::string_view name, uint32_t count) = 0;
  virtual void EndList() = 0;
  virtual void Field(std::string_view name, std::string_view value) = 0;
  // The text just read was cut at its first zero code unit; `stored` holds
  // every unit the document counted. Comes before the field or header that
  // the text belongs to is reported.
  virtual void TextCut(std::u16string_view stored) = 0;
};

// Prints the tree as indented text, two spaces a level. A cut text is noted
// on the line of the field or header it belongs to, with what was stored.
class TextTracer : public DS_IOF_Tracer {
 public:
  explicit TextTracer(std::ostream& out) : out_(out) {}
  void BeginObject(std::string_view className, uint32_t version) override;
  void EndObject() override;
  void BeginList(std::string_view name, uint32_t count) override;
  void EndList() override;
  void Field(std::string_view name, std::string_view value) override;
  void TextCut(std::u16string_view stored) override;

 private:
  void Indent();
  void EndLine();
  std::ostream& out_;
  int depth_ = 0;
  std::string cuts_;  // the notes of cut texts for the next line
};

}  // namespace gd
