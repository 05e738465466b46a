zova_bench(explorers SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/explorers_bench.cpp DEPS zova_explorers_ui)
