zova_bench(formats SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/formats_bench.cpp DEPS zova_formats)
