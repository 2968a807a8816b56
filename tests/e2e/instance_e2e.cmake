# One program per data folder and the window's ends, with the real program on
# a private Xvfb with a tray host; one runner, as the cases need the server
# that the script starts (the case without a tray starts a server of its own).
add_executable(test_e2e_instance instance_e2e_test.cpp)
cellora_warnings(test_e2e_instance)
target_link_libraries(test_e2e_instance PRIVATE cellora_core cellora_e2e_support Qt6::Gui
                      GTest::gtest_main)
target_compile_definitions(test_e2e_instance PRIVATE
  CELLORA_EXE="$<TARGET_FILE:cellora>"
  CELLORA_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
add_dependencies(test_e2e_instance cellora)
add_test(NAME e2e_instance COMMAND sh ${PROJECT_SOURCE_DIR}/tests/tray/with_tray_host.sh
         $<TARGET_FILE:test_e2e_instance>)
set_tests_properties(e2e_instance PROPERTIES LABELS e2e TIMEOUT 300)
