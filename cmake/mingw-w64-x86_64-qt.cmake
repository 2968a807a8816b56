# The mingw-w64 cross-build of the window program, with the static Qt that
# scripts/qt-mingw builds into a cache folder. Qt's own toolchain file roots
# the package search in that folder and chain-loads ours for the compilers and
# the wine emulator: ours alone re-roots CMAKE_PREFIX_PATH under the mingw
# sysroot and finds no Qt.
#
# The folder comes from CELLORA_QT_MINGW_DIR (cache or environment), else from
# scripts/qt-mingw itself when its cache is complete; this file never starts
# the long Qt build.
if(CELLORA_QT_MINGW_DIR)
  # A build folder stays with the Qt it was configured with.
  if(NOT "$ENV{CELLORA_QT_MINGW_DIR}" STREQUAL ""
     AND NOT "$ENV{CELLORA_QT_MINGW_DIR}" STREQUAL CELLORA_QT_MINGW_DIR)
    message(FATAL_ERROR "This build folder uses the Qt in ${CELLORA_QT_MINGW_DIR}, not "
                        "$ENV{CELLORA_QT_MINGW_DIR}: configure it afresh (cmake --fresh).")
  endif()
else()
  if(NOT "$ENV{CELLORA_QT_MINGW_DIR}" STREQUAL "")
    set(_cellora_qt_dir "$ENV{CELLORA_QT_MINGW_DIR}")
  else()
    execute_process(
      COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/qt-mingw --print-dir --no-build
      OUTPUT_VARIABLE _cellora_qt_dir
      ERROR_VARIABLE _cellora_qt_error
      RESULT_VARIABLE _cellora_qt_status
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT _cellora_qt_status EQUAL 0)
      message(FATAL_ERROR "No Qt for mingw-w64 yet: ${_cellora_qt_error}"
                          "Run scripts/qt-mingw first (it builds one in about 45 minutes).")
    endif()
  endif()
  set(CELLORA_QT_MINGW_DIR "${_cellora_qt_dir}" CACHE PATH "The static Qt for mingw-w64")
endif()
if(NOT EXISTS "${CELLORA_QT_MINGW_DIR}/lib/cmake/Qt6/qt.toolchain.cmake")
  message(FATAL_ERROR "${CELLORA_QT_MINGW_DIR} holds no Qt for mingw-w64 (scripts/qt-mingw)")
endif()
# try_compile projects read this file again with only these variables.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CELLORA_QT_MINGW_DIR)

set(QT_CHAINLOAD_TOOLCHAIN_FILE ${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
include(${CELLORA_QT_MINGW_DIR}/lib/cmake/Qt6/qt.toolchain.cmake)
