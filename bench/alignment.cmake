zova_bench(alignment SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/alignment_bench.cpp DEPS zova_alignment)
