zova_bench(seq_export SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/seq_export_bench.cpp DEPS zova_explorers)
