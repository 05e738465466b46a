zova_bench(data_writers SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/data_writers_bench.cpp DEPS zova_data)
