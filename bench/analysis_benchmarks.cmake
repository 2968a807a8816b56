add_executable(bench_analysis ${CMAKE_CURRENT_LIST_DIR}/bench_analysis.cpp)
cellora_warnings(bench_analysis)
target_link_libraries(bench_analysis PRIVATE cellora_analysis benchmark::benchmark)
