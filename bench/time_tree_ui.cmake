zova_bench(time_tree_ui SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/time_tree_ui_bench.cpp DEPS zova_treedraw_ui)
