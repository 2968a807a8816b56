# {fmt} and nlohmann/json. Natively they come from the system packages. The
# mingw-w64 build must not search /usr/include (it would pick up glibc
# headers), so it uses both header-only from a folder that links just their
# header trees.
if(CMAKE_CROSSCOMPILING)
  set(_cross_include ${CMAKE_BINARY_DIR}/cross-include)
  file(MAKE_DIRECTORY ${_cross_include})
  foreach(_dir fmt nlohmann)
    if(NOT EXISTS ${_cross_include}/${_dir})
      file(CREATE_LINK /usr/include/${_dir} ${_cross_include}/${_dir} SYMBOLIC)
    endif()
  endforeach()
  add_library(cellora_fmt INTERFACE)
  target_include_directories(cellora_fmt SYSTEM INTERFACE ${_cross_include})
  target_compile_definitions(cellora_fmt INTERFACE FMT_HEADER_ONLY=1)
  add_library(fmt::fmt ALIAS cellora_fmt)
  add_library(cellora_json INTERFACE)
  target_include_directories(cellora_json SYSTEM INTERFACE ${_cross_include})
  add_library(nlohmann_json::nlohmann_json ALIAS cellora_json)
else()
  find_package(fmt REQUIRED)
  find_package(nlohmann_json 3.10 REQUIRED)
endif()
