zova_bench(little_bootstraps SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/little_bootstraps_bench.cpp DEPS zova_mlanalysis)
