zova_bench(formats_concat SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/formats_concat_bench.cpp DEPS zova_formats)
