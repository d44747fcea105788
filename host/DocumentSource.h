#pragma once
// Where the document to play comes from: the one the player carries (a
// document appended by `glimmerdeck pack`, else the default scene built into
// the player), or a file named with --document: a scene document, a packed
// player, or a Windows player executable whose resource "DDS" 107 holds one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "runtime/SceneDocument.h"

namespace gd {

// The bytes of the document the running player carries.
std::vector<uint8_t> CarriedDocument();
// The document bytes a file holds: the file itself, a packed player's
// appended document, or a Windows player's resource. Throws
// DocumentFormatError when it cannot be read or carries no document; the
// bytes are not checked.
std::vector<uint8_t> ReadPlayerDocument(const std::filesystem::path& file);
// Loads the carried document, or the file when one is given. Throws
// DocumentFormatError for anything that is not a whole document.
SceneDocument LoadPlayerDocument(const std::optional<std::filesystem::path>& file);

// Writes a copy of `player` that carries `document` instead of its own.
// Returns false (with the reason) when either cannot be read or the copy
// cannot be written; the output is written whole or not at all.
bool PackPlayer(const std::filesystem::path& player, std::span<const uint8_t> document,
                const std::filesystem::path& output, std::string* error);

}  // namespace gd
