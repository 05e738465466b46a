zova_bench(ml_bootstrap SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ml_bootstrap_bench.cpp DEPS zova_mlanalysis)
target_include_directories(bench_ml_bootstrap PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_ml_bootstrap PRIVATE ZOVA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
