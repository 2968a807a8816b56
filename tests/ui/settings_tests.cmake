# The settings page and the About window.
cellora_add_test(NAME test_ui_settings LABEL widget
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp
    settings_page_test.cpp
    about_window_test.cpp
  LIBS cellora_ui Qt6::Test)
target_compile_definitions(test_ui_settings PRIVATE
  CELLORA_ICON_FILE="${PROJECT_SOURCE_DIR}/resources/icon.png"
  CELLORA_PROJECT_VERSION="${PROJECT_VERSION}")

cellora_add_test(NAME screenshots_ui_settings LABEL screenshots
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp
    settings_screenshots.cpp
  LIBS cellora_ui Qt6::Test)
target_compile_definitions(screenshots_ui_settings PRIVATE
  CELLORA_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
  CELLORA_ICON_FILE="${PROJECT_SOURCE_DIR}/resources/icon.png")
