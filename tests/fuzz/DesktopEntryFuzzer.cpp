// Fuzzes the desktop entry reader: any file is read or refused.

#include <cstdint>

#include "desktop/icons/DesktopEntry.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static gd::fuzz::InputFile file;
  file.Hold(data, size);
  for (const char* locale : {"", "de_DE"}) {
    if (!gd::ReadDesktopEntry(file.Path(), locale)) return 0;
  }
  return 0;
}
