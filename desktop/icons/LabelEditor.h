#pragma once
// The text being typed while an icon is renamed in place: the name, the
// cursor and the selected part. It starts with the name before its extension
// selected, so typing replaces that and keeps ".txt".

#include <QString>
#include <algorithm>
#include <cstdlib>

namespace gd {

class LabelEditor {
 public:
  explicit LabelEditor(QString name = {});

  const QString& Text() const { return text_; }
  int Cursor() const { return cursor_; }
  // The selected characters run from SelectionStart() for SelectionLength().
  int SelectionStart() const { return std::min(anchor_, cursor_); }
  int SelectionLength() const { return std::abs(anchor_ - cursor_); }

  // Replaces the selection with typed text (line breaks are dropped).
  void Type(const QString& typed);
  void Backspace();
  void Delete();
  // Moves the cursor; with `extend` the selection grows from where it was.
  void Left(bool extend);
  void Right(bool extend);
  void Home(bool extend);
  void End(bool extend);
  void SelectAll();

 private:
  void MoveTo(int position, bool extend);
  void RemoveSelection();

  QString text_;
  int cursor_ = 0;
  int anchor_ = 0;
};

}  // namespace gd
