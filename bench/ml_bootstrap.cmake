zova_bench(ml_bootstrap SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ml_bootstrap_bench.cpp DEPS zova_mlanalysis)
