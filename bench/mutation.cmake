zova_bench(mutation SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mutation_bench.cpp DEPS zova_mutation)
