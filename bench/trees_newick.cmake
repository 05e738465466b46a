zova_bench(trees_newick SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trees_newick_bench.cpp DEPS zova_trees)
