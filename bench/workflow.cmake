zova_bench(workflow SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/workflow_bench.cpp DEPS zova_workflow zova_shell zova_launch zova_explorers)
