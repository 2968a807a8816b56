add_executable(bench_analysis ${CMAKE_CURRENT_LIST_DIR}/bench_analysis.cpp)
cellora_warnings(bench_analysis)
target_link_libraries(bench_analysis PRIVATE cellora_analysis benchmark::benchmark)

# The battery report beyond the log's load, and the health log read at start.
add_executable(bench_battery_report ${CMAKE_CURRENT_LIST_DIR}/bench_battery_report.cpp)
cellora_warnings(bench_battery_report)
target_link_libraries(bench_battery_report PRIVATE cellora_analysis benchmark::benchmark)
