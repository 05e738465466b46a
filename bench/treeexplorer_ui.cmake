zova_bench(treeexplorer_ui SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/treeexplorer_ui_bench.cpp DEPS zova_treeexplorer_ui)
