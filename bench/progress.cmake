zova_bench(progress SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/progress_bench.cpp DEPS zova_progress)
