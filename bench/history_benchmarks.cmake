# The session list of the history page over a long history, offscreen.
add_executable(bench_history_list ${CMAKE_CURRENT_LIST_DIR}/bench_history_list.cpp)
cellora_warnings(bench_history_list)
target_link_libraries(bench_history_list PRIVATE cellora_ui benchmark::benchmark)
