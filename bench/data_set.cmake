zova_bench(data_set SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/data_set_bench.cpp DEPS zova_data)
