zova_bench(explorers_sequence SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/explorers_sequence_bench.cpp
           DEPS zova_explorers_ui zova_formats)
