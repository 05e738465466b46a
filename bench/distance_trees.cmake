zova_bench(distance_trees SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/distance_trees_bench.cpp DEPS zova_distance_trees)
