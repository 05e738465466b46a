zova_bench(divtime_tip_preview SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/divtime_tip_preview_bench.cpp DEPS zova_divtime zova_data zova_common)
