# The texts of the welcome sheet, settings page, About card and tray popup
# inside their widgets, at 96, 120 and 144 dots per inch: one run each, as a
# screen's density is fixed when the application starts. The density comes
# from the offscreen platform's screen configuration, which the Windows
# build's static Qt is not given.
if(NOT WIN32)
  add_executable(test_ui_text_fit ${CMAKE_CURRENT_LIST_DIR}/text_fit_test.cpp)
  cellora_warnings(test_ui_text_fit)
  target_include_directories(test_ui_text_fit PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(test_ui_text_fit PRIVATE cellora_ui Qt6::Test GTest::gtest)
  target_compile_definitions(test_ui_text_fit PRIVATE
    CELLORA_ICON_FILE="${PROJECT_SOURCE_DIR}/resources/icon.png")
  foreach(dpi 96 120 144)
    add_test(NAME ui_text_fit_${dpi} COMMAND test_ui_text_fit)
    set_tests_properties(ui_text_fit_${dpi} PROPERTIES
      LABELS widget ENVIRONMENT "CELLORA_TEST_DPI=${dpi}" TIMEOUT 120)
  endforeach()
endif()
