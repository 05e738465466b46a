zova_bench(treebox SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/treebox_bench.cpp DEPS zova_treedraw)
