zova_bench(formats_own SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/formats_own_bench.cpp DEPS zova_formats)
