# One tick of the window mode's two timers, charts painted, with a short and a
# one-year log. usage: bench_ui_tick --log=FILE [benchmark flags]
add_executable(bench_ui_tick ${CMAKE_CURRENT_LIST_DIR}/bench_ui_tick.cpp)
cellora_warnings(bench_ui_tick)
target_link_libraries(bench_ui_tick PRIVATE cellora_ui benchmark::benchmark)
