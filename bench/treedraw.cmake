zova_bench(treedraw SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/treedraw_bench.cpp DEPS zova_treedraw)
zova_bench(treedraw_ui SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/treedraw_ui_bench.cpp DEPS zova_treedraw_ui)
