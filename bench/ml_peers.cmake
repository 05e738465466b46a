zova_bench(ml_peers SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ml_peers_bench.cpp DEPS zova_mlanalysis)
target_include_directories(bench_ml_peers PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_ml_peers PRIVATE ZOVA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
