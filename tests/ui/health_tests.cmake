cellora_add_test(NAME test_health_page LABEL widget
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp
    health_page_test.cpp
  LIBS cellora_ui Qt6::Test)

# The main window's tab strip at the densities a desktop is usually set to:
# one run per density, each on an offscreen screen of that density.
add_executable(test_tab_strip_fit
  ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp
  tab_strip_fit_test.cpp)
cellora_warnings(test_tab_strip_fit)
target_link_libraries(test_tab_strip_fit PRIVATE cellora_ui Qt6::Test GTest::gtest)
target_include_directories(test_tab_strip_fit PRIVATE ${PROJECT_SOURCE_DIR}/tests)
if(NOT CMAKE_CROSSCOMPILING)
  foreach(dpi 96 120 144)
    set(screen_config ${CMAKE_CURRENT_BINARY_DIR}/offscreen-${dpi}dpi.json)
    file(WRITE ${screen_config}
      "{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": 1920, \"height\": 1200, \"logicalDpi\": ${dpi}}]}\n")
    add_test(NAME test_tab_strip_fit.${dpi}dpi COMMAND test_tab_strip_fit)
    set_tests_properties(test_tab_strip_fit.${dpi}dpi PROPERTIES
      LABELS widget
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${screen_config};CELLORA_TEST_DPI=${dpi}")
  endforeach()
endif()
