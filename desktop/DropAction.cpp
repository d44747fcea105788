/*
 * Picks copy or move for a drop by testing the conditions in order of precedence, so Ctrl wins
 * even when Shift is held too.
 */
#include "desktop/DropAction.h"

namespace gd {

DropAction ChooseDropAction(bool sourceAsksMove, unsigned modifiers, bool sameFileSystem,
                            bool alreadyInFolder) {
  constexpr unsigned kShift = 1u << 0, kControl = 1u << 2;
  if (modifiers & kControl) return DropAction::Copy;
  if (modifiers & kShift) return DropAction::Move;
  if (alreadyInFolder) return DropAction::Move;
  return sourceAsksMove && sameFileSystem ? DropAction::Move : DropAction::Copy;
}

}  // namespace gd
