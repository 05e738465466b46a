zova_bench(formats_fasta SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/formats_fasta_bench.cpp DEPS zova_formats)
