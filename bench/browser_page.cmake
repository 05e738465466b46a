# The browser's page display needs an application object of its own, so it
# has a main of its own instead of the benchmark library's.
add_executable(bench_browser_page ${CMAKE_CURRENT_SOURCE_DIR}/browser_page_bench.cpp)
target_link_libraries(bench_browser_page PRIVATE zova_browser_ui Qt6::Test benchmark::benchmark)
target_include_directories(bench_browser_page PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_options(bench_browser_page PRIVATE ${ZOVA_WARNINGS})
zova_use_precompiled_headers(bench_browser_page qt)
