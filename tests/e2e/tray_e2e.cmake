# The real program with a real tray host: started hidden on a private Xvfb
# where trayer holds its icon, driven by pointer clicks. One runner, not
# discovered test by test: the case needs the server that the script starts.
add_executable(test_e2e_tray tray_e2e_test.cpp)
cellora_warnings(test_e2e_tray)
target_link_libraries(test_e2e_tray PRIVATE cellora_core cellora_tray cellora_e2e_support
                      GTest::gtest_main)
target_compile_definitions(test_e2e_tray PRIVATE
  CELLORA_EXE="$<TARGET_FILE:cellora>"
  CELLORA_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
add_dependencies(test_e2e_tray cellora)
add_test(NAME e2e_tray COMMAND sh ${PROJECT_SOURCE_DIR}/tests/tray/with_tray_host.sh
         $<TARGET_FILE:test_e2e_tray>)
set_tests_properties(e2e_tray PROPERTIES LABELS e2e TIMEOUT 150)
