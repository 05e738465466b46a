zova_bench(editor_open SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/editor_open_bench.cpp DEPS zova_editor_ui)
