zova_bench(data_motifs SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/data_motifs_bench.cpp DEPS zova_data)
