zova_bench(launch SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/launch_bench.cpp DEPS zova_shell zova_launch)
