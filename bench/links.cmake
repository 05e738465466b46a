zova_bench(links SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/links_bench.cpp DEPS zova_links)
