zova_bench(muscle_road SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/muscle_road_bench.cpp DEPS zova_links)
