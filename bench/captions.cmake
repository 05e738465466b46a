zova_bench(captions SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/captions_bench.cpp DEPS zova_captions)
