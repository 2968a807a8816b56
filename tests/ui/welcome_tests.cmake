# The welcome sheet: its geometry, its slide and its button.
cellora_add_test(NAME test_ui_welcome LABEL widget
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/welcome_window_test.cpp
  LIBS cellora_ui Qt6::Test)

# The main window with the sheet resting over it, for a person to compare
# with how it should look; it lands in the build folder's screenshots/.
cellora_add_test(NAME screenshots_ui_welcome LABEL screenshots
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/welcome_screenshots.cpp
  LIBS cellora_ui Qt6::Test)
target_compile_definitions(screenshots_ui_welcome PRIVATE
  CELLORA_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
  CELLORA_ICON_FILE="${PROJECT_SOURCE_DIR}/resources/icon.png")
