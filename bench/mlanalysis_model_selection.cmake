zova_bench(mlanalysis_model_selection SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mlanalysis_model_selection_bench.cpp DEPS zova_mlanalysis)
target_compile_definitions(bench_mlanalysis_model_selection PRIVATE ZOVA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
target_include_directories(bench_mlanalysis_model_selection PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/mlanalysis)
