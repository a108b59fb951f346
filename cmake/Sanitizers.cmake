# 'address' builds with ASan + UBSan, 'thread' with TSan. Applied to every target of the tree.
if(HOSPITAL_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(HOSPITAL_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT HOSPITAL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "HOSPITAL_SANITIZE must be empty, 'address' or 'thread'")
endif()

# Fuzz builds instrument every target for coverage and run under ASan; only the fuzz targets link
# the fuzzer's main.
if(HOSPITAL_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "Fuzz targets need clang: CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
