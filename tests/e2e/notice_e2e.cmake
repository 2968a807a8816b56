# The real program with a real notification daemon (dunst) on a private
# session bus and X server. One runner, not discovered test by test: the case
# needs the bus and the daemon that the script starts.
add_executable(test_e2e_notice notice_e2e_test.cpp)
cellora_warnings(test_e2e_notice)
target_link_libraries(test_e2e_notice PRIVATE cellora_core cellora_e2e_support GTest::gtest_main)
target_compile_definitions(test_e2e_notice PRIVATE
  CELLORA_EXE="$<TARGET_FILE:cellora>"
  CELLORA_ICON="${PROJECT_SOURCE_DIR}/resources/icon.png")
add_dependencies(test_e2e_notice cellora)
add_test(NAME e2e_notice
         COMMAND dbus-run-session
                 --config-file=${PROJECT_SOURCE_DIR}/tests/support/private_session_bus.conf
                 -- sh ${CMAKE_CURRENT_SOURCE_DIR}/with_notification_daemon.sh
                 $<TARGET_FILE:test_e2e_notice>)
set_tests_properties(e2e_notice PROPERTIES LABELS e2e TIMEOUT 120)
