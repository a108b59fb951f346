# Project-wide warning set, applied to our own targets through hospital_warnings().
add_library(hospital_warnings INTERFACE)
target_compile_options(hospital_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough -Wmisleading-indentation)
if(HOSPITAL_WERROR)
  target_compile_options(hospital_warnings INTERFACE -Werror)
endif()
