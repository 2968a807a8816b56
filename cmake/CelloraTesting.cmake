# GoogleTest: the system package natively; built from Debian's googletest
# sources for the mingw-w64 build, whose test binary then runs under wine
# through CMAKE_CROSSCOMPILING_EMULATOR.
if(CMAKE_CROSSCOMPILING)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # googletest 1.11 and later name their targets GTest::... themselves.
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
  if(NOT TARGET GTest::gmock)
    add_library(GTest::gmock ALIAS gmock)
  endif()
  # Every test program shares one wine prefix in the build folder: made once
  # (scripts/wine-run does it on first use), then reused by every run.
  set(CELLORA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  # A wine program that waits on a dialog nobody sees must fail, not hang.
  set(CELLORA_WINE_TEST_TIMEOUT 300)
  # Qt's offscreen platform on Windows reads its fonts from one folder
  # (QT_QPA_FONTDIR) instead of asking the system: the widget tests get the
  # faces the Linux tests draw with (a sans, its bold, a Chinese face), as a
  # machine without the Windows fonts has them. Wine leaves every QT_*
  # variable out of a program's environment, so the folder is built into the
  # test's main instead of set for the run.
  set(CELLORA_WINE_TEST_FONTS ${CMAKE_BINARY_DIR}/test-fonts)
  foreach(font dejavu/DejaVuSans.ttf dejavu/DejaVuSans-Bold.ttf wqy/wqy-microhei.ttc)
    if(NOT EXISTS /usr/share/fonts/truetype/${font})
      message(FATAL_ERROR "The Windows widget tests need /usr/share/fonts/truetype/${font} "
                          "(scripts/deps installs it)")
    endif()
    file(COPY /usr/share/fonts/truetype/${font} DESTINATION ${CELLORA_WINE_TEST_FONTS})
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# cellora_add_test(NAME name LABEL label SOURCES ... LIBS ...)
# Widget tests add ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp to
# their sources: it creates the QApplication (offscreen by default).
function(cellora_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  cellora_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${T_NAME} PRIVATE
    CELLORA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  # A static Qt links only its default platform (windows) by itself; the
  # widget tests run offscreen.
  if(WIN32 AND "${T_SOURCES}" MATCHES "qt_test_main[.]cpp" AND TARGET Qt6::QOffscreenIntegrationPlugin)
    qt_import_plugins(${T_NAME} INCLUDE Qt6::QOffscreenIntegrationPlugin)
    if(CELLORA_WINE_TEST_FONTS)
      target_compile_definitions(${T_NAME} PRIVATE
        CELLORA_OFFSCREEN_FONT_DIR="Z:${CELLORA_WINE_TEST_FONTS}")
    endif()
  endif()
  if(CMAKE_CROSSCOMPILING)
    # Discovery would run the binary at build time; one CTest entry per binary
    # is enough under wine.
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES
      LABELS "${T_LABEL};windows"
      ENVIRONMENT "CELLORA_WINEPREFIX=${CELLORA_WINEPREFIX}"
      TIMEOUT ${CELLORA_WINE_TEST_TIMEOUT})
  else()
    gtest_discover_tests(${T_NAME} TEST_PREFIX "${T_NAME}." PROPERTIES LABELS ${T_LABEL} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# Debian's Pillow, run with the system interpreter (a python3 earlier on PATH
# may lack it): the independent reference of the image tests. scripts/deps --test
# installs python3-pil, so a missing one is an error, not a skipped test.
function(cellora_require_pillow module)
  find_program(CELLORA_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(CELLORA_SYSTEM_PYTHON)
    execute_process(COMMAND ${CELLORA_SYSTEM_PYTHON} -c "import ${module}"
      RESULT_VARIABLE pillow_missing OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(NOT CELLORA_SYSTEM_PYTHON OR NOT pillow_missing EQUAL 0)
    message(FATAL_ERROR "The image tests need /usr/bin/python3 with python3-pil (${module}); "
                        "scripts/deps --test installs it")
  endif()
endfunction()
