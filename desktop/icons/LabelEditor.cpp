/*
 * Holds the name under edit as one string with two offsets, an anchor and a cursor; the selection
 * is the span between them, in either direction. Edits funnel through RemoveSelection, which
 * collapses both offsets to the start of the removed span, and cursor moves go through MoveTo,
 * which keeps the cursor inside the text.
 */
#include "desktop/icons/LabelEditor.h"

#include <algorithm>
#include <cstdlib>

namespace gd {

LabelEditor::LabelEditor(QString name) : text_(std::move(name)) {
  // The part before the last dot, unless the name starts with its only dot.
  const int dot = static_cast<int>(text_.lastIndexOf(QLatin1Char('.')));
  anchor_ = 0;
  // "notes.txt" gives dot 5, so "notes" is selected; ".profile" gives 0 and "README" -1, and both
  // are selected whole.
  cursor_ = dot > 0 ? dot : static_cast<int>(text_.size());
}

void LabelEditor::RemoveSelection() {
  const int start = SelectionStart();
  text_.remove(start, SelectionLength());
  cursor_ = anchor_ = start;
}

void LabelEditor::Type(const QString& typed) {
  QString clean = typed;
  clean.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
  // Returning before RemoveSelection keeps the selected text when the input held only line breaks.
  if (clean.isEmpty()) return;
  RemoveSelection();
  text_.insert(cursor_, clean);
  cursor_ = anchor_ = cursor_ + static_cast<int>(clean.size());
}

void LabelEditor::Backspace() {
  // With nothing selected, the previous character becomes the selection; at position 0 it stays
  // empty and nothing is removed.
  if (SelectionLength() == 0 && cursor_ > 0) anchor_ = cursor_ - 1;
  RemoveSelection();
}

void LabelEditor::Delete() {
  if (SelectionLength() == 0 && cursor_ < text_.size()) anchor_ = cursor_ + 1;
  RemoveSelection();
}

void LabelEditor::MoveTo(int position, bool extend) {
  // The clamp lets Left and Right pass one step beyond either end.
  cursor_ = std::clamp(position, 0, static_cast<int>(text_.size()));
  if (!extend) anchor_ = cursor_;
}

void LabelEditor::Left(bool extend) {
  // A plain Left over a selection lands at its start.
  MoveTo(!extend && SelectionLength() > 0 ? SelectionStart() : cursor_ - 1, extend);
}

void LabelEditor::Right(bool extend) {
  MoveTo(!extend && SelectionLength() > 0 ? SelectionStart() + SelectionLength() : cursor_ + 1,
         extend);
}

void LabelEditor::Home(bool extend) {
  MoveTo(0, extend);
}
void LabelEditor::End(bool extend) {
  MoveTo(static_cast<int>(text_.size()), extend);
}

void LabelEditor::SelectAll() {
  anchor_ = 0;
  cursor_ = static_cast<int>(text_.size());
}

}  // namespace gd
