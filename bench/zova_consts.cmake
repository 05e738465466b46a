zova_bench(zova_consts SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/zova_consts_bench.cpp DEPS zova_common)
