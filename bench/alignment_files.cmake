zova_bench(alignment_files SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/alignment_files_bench.cpp DEPS zova_alignment)
