zova_bench(number_lists SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/number_lists_bench.cpp DEPS zova_common)
