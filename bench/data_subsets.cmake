zova_bench(data_subsets SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/data_subsets_bench.cpp DEPS zova_data)
