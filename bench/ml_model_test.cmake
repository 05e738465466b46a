zova_bench(ml_model_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ml_model_test_bench.cpp DEPS zova_mlanalysis)
target_include_directories(bench_ml_model_test PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_ml_model_test PRIVATE ZOVA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
