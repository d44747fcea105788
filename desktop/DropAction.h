#pragma once
// What a drop of files onto the desktop does, as desktops decide it: Ctrl
// copies and Shift moves whatever the source asks; otherwise files that are
// already in the desktop folder only move to the drop point (dragged out of
// the view and back), files move when the source asks for a move and they
// sit on the desktop folder's own file system, and are copied in every other
// case (another disk, or a source that asks for a copy, a link or a choice).

namespace gd {

enum class DropAction { Refuse, Copy, Move };  // Refuse: the drop is not taken

// `modifiers` are X's state bits (Shift 1, Control 4).
DropAction ChooseDropAction(bool sourceAsksMove, unsigned modifiers, bool sameFileSystem,
                            bool alreadyInFolder = false);

}  // namespace gd
