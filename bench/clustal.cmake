zova_bench(clustal SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/clustal_bench.cpp DEPS zova_clustal)
target_compile_definitions(bench_clustal PRIVATE ZOVA_CLUSTAL_BENCH_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data/clustal")
