# Helpers that keep every module's CMakeLists.txt to a line or two.
# Sources are globbed per folder so that adding a file needs no CMake edit.
#
# Build speed is decided here, once for every module: targets made by these helpers
# share precompiled headers and compile their sources in unity batches, so a module
# added later gets both without a line of its own.

set(ZOVA_WARNINGS -Wall -Wextra)
# GCC pairs an inlined "new T" with the thread base's destroying operator
# delete and reports them as mismatched: its check does not know destroying
# deletes (the pair is correct; see common/zova_thread.h).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND ZOVA_WARNINGS -Wno-mismatched-new-delete)
endif()

option(ZOVA_PRECOMPILED_HEADERS "Share precompiled standard, fmt, GoogleTest and Qt headers" ON)
option(ZOVA_UNITY_BUILD "Compile the sources of each library and test program in batches" ON)
set(ZOVA_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")

# The heavy, stable headers. One precompiled header per kind of target is built once and
# reused by every target of that kind; GCC accepts it only where the compiler flags and
# the macros it looks at are the same, so each kind has its own (Qt adds -fPIC and
# macros of its own). A header that is not used by a source costs only its share of
# loading the precompiled file, far less than parsing it.
set(ZOVA_PCH_HEADERS_engine
  <algorithm> <array> <atomic> <charconv> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <exception> <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex> <optional>
  <random> <set> <sstream> <stdexcept> <string> <string_view> <unordered_map> <unordered_set>
  <utility> <vector>
  <fmt/format.h>)
# Test kinds also carry the declarations of the fixture and source paths (tests/zova_test_paths.h).
set(ZOVA_PCH_HEADERS_tests ${ZOVA_PCH_HEADERS_engine} <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>
  <zova_test_paths.h>)
set(ZOVA_PCH_HEADERS_qt ${ZOVA_PCH_HEADERS_engine} <QtWidgets>)
set(ZOVA_PCH_HEADERS_qt_tests ${ZOVA_PCH_HEADERS_qt} <gtest/gtest.h> <gmock/gmock.h> <zova_test_paths.h>)

# What the headers of each kind need to be found and configured as in their users.
function(_zova_pch_deps kind out)
  set(_deps fmt::fmt)
  if(kind MATCHES "^qt")
    list(APPEND _deps Qt6::Widgets)
  endif()
  if(kind MATCHES "tests$")
    list(APPEND _deps GTest::gtest GTest::gmock)
  endif()
  if(kind STREQUAL "tests")
    list(APPEND _deps nlohmann_json::nlohmann_json)
  endif()
  set(${out} ${_deps} PARENT_SCOPE)
endfunction()

# Whether linking Items pulls in Qt (which compiles its users with -fPIC), looking
# through the link interfaces of our own targets.
function(_zova_links_qt out)
  set(_todo ${ARGN})
  set(_seen "")
  set(_qt FALSE)
  while(_todo AND NOT _qt)
    list(POP_FRONT _todo _item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _item "${_item}")
    if(_item IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_item})
    if(_item MATCHES "^Qt6::")
      set(_qt TRUE)
    elseif(TARGET ${_item})
      get_target_property(_imported ${_item} IMPORTED)
      if(NOT _imported)
        get_target_property(_links ${_item} INTERFACE_LINK_LIBRARIES)
        if(_links)
          list(APPEND _todo ${_links})
        endif()
      endif()
    endif()
  endwhile()
  set(${out} ${_qt} PARENT_SCOPE)
endfunction()

# zova_use_precompiled_headers(<target> <engine|tests|qt|qt_tests>)
# Lets <target> reuse the shared precompiled header of its kind (built on first use).
function(zova_use_precompiled_headers target kind)
  if(NOT ZOVA_PRECOMPILED_HEADERS)
    return()
  endif()
  _zova_pch_deps(${kind} _deps)
  set(_donor zova_pch_${kind})
  if(NOT TARGET ${_donor})
    set(_stub ${CMAKE_BINARY_DIR}/pch/${kind}.cpp)
    file(CONFIGURE OUTPUT ${_stub} CONTENT "// Compiles the shared precompiled header of this kind of target.\n")
    add_library(${_donor} OBJECT ${_stub})
    target_precompile_headers(${_donor} PRIVATE ${ZOVA_PCH_HEADERS_${kind}})
    target_link_libraries(${_donor} PRIVATE ${_deps})
    target_compile_options(${_donor} PRIVATE ${ZOVA_WARNINGS})
    if(kind MATCHES "tests$")
      target_include_directories(${_donor} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${_donor})
  # GCC 12 loses the system-header mark of std::string code that comes from a precompiled
  # header and then reports its known false out-of-bounds copies in our callers.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
  # Lets the compiler cache hash the precompiled header instead of preprocessing it.
  if(CCACHE_PROGRAM)
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
  # The same macros as the header was built with (fmt's FMT_SHARED, Qt's), even where
  # the target itself does not use the library.
  target_link_libraries(${target} PRIVATE ${_deps})
endfunction()

# Unity batches unless the target opts out. Names local to a source file (unnamed
# namespaces, static functions) must then differ between the sources of one target.
function(_zova_unity target no_unity)
  if(ZOVA_UNITY_BUILD AND NOT no_unity)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZOVA_UNITY_BATCH_SIZE})
  endif()
endfunction()

# zova_engine_library(<module> [DEPS <targets>...] [NO_UNITY])
# A plain C++ library from src/<module>/*.cpp; never links Qt.
function(zova_engine_library module)
  cmake_parse_arguments(ARG "NO_UNITY" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(_target zova_${module})
  if(_src)
    add_library(${_target} STATIC ${_src})
    target_include_directories(${_target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${_target} PUBLIC ${ARG_DEPS})
    target_compile_options(${_target} PRIVATE ${ZOVA_WARNINGS})
    zova_use_precompiled_headers(${_target} engine)
    _zova_unity(${_target} "${ARG_NO_UNITY}")
  else()
    add_library(${_target} INTERFACE)
    target_include_directories(${_target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${_target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# zova_ui_library(<module> [DEPS <targets>...] [NO_UNITY])
# The Qt windows and dialogs of a module, from src/<module>/ui/*.cpp.
function(zova_ui_library module)
  cmake_parse_arguments(ARG "NO_UNITY" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(_target zova_${module}_ui)
  add_library(${_target} STATIC ${_src})
  set_target_properties(${_target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  target_include_directories(${_target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${_target} PUBLIC ${ARG_DEPS} Qt6::Widgets)
  target_compile_options(${_target} PRIVATE ${ZOVA_WARNINGS})
  zova_use_precompiled_headers(${_target} qt)
  _zova_unity(${_target} "${ARG_NO_UNITY}")
endfunction()

# zova_tests(<module> [DEPS <targets>...] [QT] [NO_UNITY] [ENVIRONMENT <VAR=value>...])
# One GoogleTest executable from tests/<module>/*.cpp, registered with CTest;
# ENVIRONMENT adds to the variables its tests run with.
function(zova_tests module)
  cmake_parse_arguments(ARG "QT;NO_UNITY" "" "DEPS;ENVIRONMENT" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _src)
    return()
  endif()
  set(_target test_${module})
  add_executable(${_target} ${_src} ${CMAKE_SOURCE_DIR}/tests/stop_at_program_faults.cpp)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/stop_at_program_faults.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_link_libraries(${_target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(NOT ARG_QT)
    target_link_libraries(${_target} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${_target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${_target} PRIVATE ${ZOVA_WARNINGS})
  # The fixture and source paths differ between checkouts; keeping them out of the test
  # sources' command lines lets the compiler cache share those across clones and worktrees.
  if(ZOVA_PRECOMPILED_HEADERS)
    if(NOT TARGET zova_test_paths)
      add_library(zova_test_paths STATIC ${CMAKE_SOURCE_DIR}/tests/zova_test_paths.cpp)
      target_compile_definitions(zova_test_paths PRIVATE
        ZOVA_TEST_FIXTURE_DIR_VALUE="${CMAKE_SOURCE_DIR}/tests/fixtures"
        ZOVA_SOURCE_DIR_VALUE="${CMAKE_SOURCE_DIR}")
    endif()
    target_link_libraries(${_target} PRIVATE zova_test_paths)
  else()
    target_compile_definitions(${_target} PRIVATE
      ZOVA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
      ZOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  endif()
  if(ARG_QT)
    set_target_properties(${_target} PROPERTIES AUTOMOC ON)
  endif()
  _zova_links_qt(_qt ${ARG_DEPS})
  if(ARG_QT OR _qt)
    zova_use_precompiled_headers(${_target} qt_tests)
  else()
    zova_use_precompiled_headers(${_target} tests)
  endif()
  _zova_unity(${_target} "${ARG_NO_UNITY}")
  gtest_discover_tests(${_target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENVIRONMENT}" TIMEOUT 600
    DISCOVERY_TIMEOUT 60)
endfunction()

# zova_bench(<name> SOURCES <files> DEPS <targets>)
function(zova_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(bench_${name} PRIVATE ${ZOVA_WARNINGS})
  _zova_links_qt(_qt ${ARG_DEPS})
  if(_qt)
    zova_use_precompiled_headers(bench_${name} qt)
  else()
    zova_use_precompiled_headers(bench_${name} engine)
  endif()
endfunction()
