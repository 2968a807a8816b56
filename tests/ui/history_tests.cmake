cellora_add_test(NAME test_history_page LABEL widget
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp
    history_page_test.cpp
  LIBS cellora_ui Qt6::Test)

# The history page in both views over a simulated day, for a person to look
# at; the pictures land in the build folder's screenshots/.
cellora_add_test(NAME screenshots_history LABEL screenshots
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp
    history_screenshots.cpp
  LIBS cellora_ui)
target_compile_definitions(screenshots_history PRIVATE
  CELLORA_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
