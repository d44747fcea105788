#pragma once
// The XDG autostart entry that starts the player with the session: its text,
// and whether an entry found on disk starts this very player.
//
// An Exec value is quoted twice over: the program path is one argument of a
// command line (quoted in double quotes when it holds a reserved character,
// with \" \` \$ \\ inside the quotes), and the command line is a string
// value of the entry file (with its own escapes \s \n \t \r \\). A literal
// percent sign is written %%, since % starts a field code.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gd {

// The Exec value that starts `executable` with no arguments.
std::string AutostartExecValue(const std::filesystem::path& executable);
// The whole entry file for `executable`.
std::string AutostartEntryText(const std::filesystem::path& executable);

// The arguments of an Exec value, both levels of quoting undone and %%
// turned back into %; none when the value is malformed (an unclosed quote, a
// reserved character outside quotes, an unknown escape).
std::optional<std::vector<std::string>> ParseExecValue(std::string_view value);

// Whether the entry `text` starts `executable` (alone, with no arguments)
// and is switched on: neither Hidden=true nor X-GNOME-Autostart-enabled=false.
bool AutostartEntryStarts(std::string_view text, const std::filesystem::path& executable);

}  // namespace gd
