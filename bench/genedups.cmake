zova_bench(genedups SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/genedups_bench.cpp DEPS zova_genedups zova_trees)
