#pragma once
// Desktop icons dragged into other applications: Qt's drag and drop serves
// the drag as its source (it takes the pointer, finds the window under it
// and offers the files as text/uri-list and as text), so file managers,
// editors and browsers take the files as from any other application.

#include <QImage>
#include <filesystem>
#include <vector>

namespace gd {

// Runs the drag until the user drops or cancels it (Qt's event loop runs
// meanwhile). The pointer must not be grabbed by another connection of the
// process. The files are never moved or removed here: a target that takes
// them moves or copies them itself.
void DragFilesOut(const std::vector<std::filesystem::path>& paths, const QImage& icon);

}  // namespace gd
