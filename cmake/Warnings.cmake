# Project-wide warning flags, applied to our own targets through gd_warnings().
add_library(gd_warnings INTERFACE)
target_compile_options(gd_warnings INTERFACE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
                                             -Woverloaded-virtual -Wconversion -Wno-sign-conversion)
if(GD_WARNINGS_AS_ERRORS)
  target_compile_options(gd_warnings INTERFACE -Werror)
endif()
