zova_bench(trees_splits SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trees_splits_bench.cpp DEPS zova_trees)
