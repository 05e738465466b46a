zova_bench(gamma_rates SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gamma_rates_bench.cpp DEPS zova_gamma)
