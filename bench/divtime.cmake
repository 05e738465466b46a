zova_bench(divtime SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/divtime_bench.cpp DEPS zova_distance_trees zova_divtime zova_trees zova_common)
