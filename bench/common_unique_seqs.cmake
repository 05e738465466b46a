zova_bench(common_unique_seqs SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/common_unique_seqs_bench.cpp DEPS zova_common)
