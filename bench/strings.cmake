zova_bench(strings SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/strings_bench.cpp DEPS zova_common)
