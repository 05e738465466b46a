zova_bench(editor_replace SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/editor_replace_bench.cpp DEPS zova_editor_ui)
