zova_bench(distance SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/distance_bench.cpp DEPS zova_distance)
