zova_bench(likelihood_models SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/likelihood_models_bench.cpp DEPS zova_likelihood)
