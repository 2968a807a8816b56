cellora_add_test(NAME test_history_page LABEL widget
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp
    history_page_test.cpp
  LIBS cellora_ui Qt6::Test)
