# Helpers that keep every module's CMakeLists.txt to a line or two.
# Sources are globbed per folder so that adding a file needs no CMake edit.

set(ZOVA_WARNINGS -Wall -Wextra)

# zova_engine_library(<module> [DEPS <targets>...])
# A plain C++ library from src/<module>/*.cpp; never links Qt.
function(zova_engine_library module)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(_target zova_${module})
  if(_src)
    add_library(${_target} STATIC ${_src})
    target_include_directories(${_target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${_target} PUBLIC ${ARG_DEPS})
    target_compile_options(${_target} PRIVATE ${ZOVA_WARNINGS})
  else()
    add_library(${_target} INTERFACE)
    target_include_directories(${_target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${_target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# zova_ui_library(<module> [DEPS <targets>...])
# The Qt windows and dialogs of a module, from src/<module>/ui/*.cpp.
function(zova_ui_library module)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(_target zova_${module}_ui)
  add_library(${_target} STATIC ${_src})
  set_target_properties(${_target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  target_include_directories(${_target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${_target} PUBLIC ${ARG_DEPS} Qt6::Widgets)
  target_compile_options(${_target} PRIVATE ${ZOVA_WARNINGS})
endfunction()

# zova_tests(<module> [DEPS <targets>...] [QT])
# One GoogleTest executable from tests/<module>/*.cpp, registered with CTest.
function(zova_tests module)
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _src)
    return()
  endif()
  set(_target test_${module})
  add_executable(${_target} ${_src})
  target_link_libraries(${_target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(NOT ARG_QT)
    target_link_libraries(${_target} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${_target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${_target} PRIVATE ${ZOVA_WARNINGS})
  target_compile_definitions(${_target} PRIVATE
    ZOVA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    ZOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(ARG_QT)
    set_target_properties(${_target} PROPERTIES AUTOMOC ON)
  endif()
  gtest_discover_tests(${_target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600
    DISCOVERY_TIMEOUT 60)
endfunction()

# zova_bench(<name> SOURCES <files> DEPS <targets>)
function(zova_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(bench_${name} PRIVATE ${ZOVA_WARNINGS})
endfunction()
