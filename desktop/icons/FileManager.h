#pragma once
// Asking the session's file manager to show the properties of files, through
// its standard D-Bus interface (org.freedesktop.FileManager1).

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace gd {

// Sends the request and returns at once; `failed` is called with the reason
// if there is no session bus, no file manager answers or it refuses. It may
// be called after this function returned, from Qt's event loop.
void ShowItemProperties(const std::vector<std::filesystem::path>& items,
                        std::function<void(std::string)> failed);

}  // namespace gd
