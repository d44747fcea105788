// Fuzzes the desktop entry reader and the Exec line expansion: any file is
// read or refused, and any Exec line expands or is refused.

#include <cstdint>
#include <cstdlib>

#include "desktop/icons/DesktopEntry.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static gd::fuzz::InputFile file;
  file.Hold(data, size);
  for (const char* locale : {"", "de_DE"}) {
    const auto entry = gd::ReadDesktopEntry(file.Path(), locale);
    if (!entry) return 0;
    const auto command = gd::ExpandExec(*entry, "/tmp/entry.desktop", {"/tmp/a file", "/tmp/b"});
    if (command && command->empty()) std::abort();  // an expansion always names a program
  }
  return 0;
}
