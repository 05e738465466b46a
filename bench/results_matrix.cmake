zova_bench(results_matrix SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/results_matrix_bench.cpp DEPS zova_results_matrix)
zova_bench(results_matrix_window SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/results_matrix_window_bench.cpp DEPS zova_results_ui)
