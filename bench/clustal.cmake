zova_bench(clustal SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/clustal_bench.cpp DEPS zova_clustal)
target_compile_definitions(bench_clustal PRIVATE ZOVA_CLUSTAL_BENCH_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data/clustal")
# The command-line driver of the differential runs against clustalw 2.1.
add_executable(clustal_cli ${CMAKE_CURRENT_SOURCE_DIR}/clustal_cli.cpp)
target_link_libraries(clustal_cli PRIVATE zova_clustal)
