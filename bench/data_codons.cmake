zova_bench(data_codons SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/data_codons_bench.cpp DEPS zova_data)
