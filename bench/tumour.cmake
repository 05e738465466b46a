zova_bench(tumour SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tumour_bench.cpp DEPS zova_tumour zova_common)
