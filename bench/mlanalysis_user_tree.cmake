zova_bench(mlanalysis_user_tree SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mlanalysis_user_tree_bench.cpp DEPS zova_mlanalysis)
target_include_directories(bench_mlanalysis_user_tree PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_mlanalysis_user_tree PRIVATE ZOVA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
