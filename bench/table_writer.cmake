zova_bench(table_writer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/table_writer_bench.cpp DEPS zova_table_writer)
