#pragma once
// The desktop icons' context menu in the interface language: the view says
// which commands apply, this gives them their words.

#include <QMenu>
#include <memory>
#include <vector>

#include "desktop/icons/IconCommands.h"
#include "host/Languages.h"

namespace gd {

// The string id of a command's text.
int IconCommandString(IconCommand command);

// The menu of `entries`; each action carries its command as data.
std::unique_ptr<QMenu> BuildIconMenu(const std::vector<IconMenuEntry>& entries,
                                     const Languages& languages);

}  // namespace gd
