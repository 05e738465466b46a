zova_bench(common_stats SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/common_stats_bench.cpp DEPS zova_common)
