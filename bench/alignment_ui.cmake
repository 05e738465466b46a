zova_bench(alignment_ui SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/alignment_ui_bench.cpp DEPS zova_alignment_ui)
