# Compiles the heavy headers (the standard library, fmt, nlohmann json, GoogleTest, Boost.Asio
# and Beast) once per build instead of once per source: every C++ target shares a precompiled
# header, and the sources of each target are compiled in unity batches. The test build turns it
# on (TOLVARAN_HEADERS_ONCE); the release build compiles each source on its own, as it ships.
#
# tolvaran_headers_once_begin() goes before the targets are made, so that each new target,
# wherever it is added, becomes a unity target; tolvaran_headers_once_end() goes after them and
# gives every C++ target a precompiled header.

# Sources per unity batch: a larger batch parses its headers fewer times, a smaller one leaves
# more batches to run side by side and to rebuild after an edit.
set(TOLVARAN_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch of the test build")

# What every C++ target may include: the standard headers that most sources use, fmt and json.
set(TOLVARAN_PCH_LIBRARY_HEADERS
  <algorithm> <array> <chrono> <cstddef> <cstdint> <expected> <filesystem> <functional> <map>
  <memory> <mutex> <optional> <span> <string> <string_view> <unordered_map> <utility> <vector>
  <fmt/format.h> <nlohmann/json.hpp>)
# What test programs add to it.
set(TOLVARAN_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)
# The networking library, for the targets that link it themselves.
set(TOLVARAN_PCH_NETWORK_HEADERS
  <boost/asio/io_context.hpp> <boost/asio/ip/tcp.hpp> <boost/asio/post.hpp>
  <boost/asio/steady_timer.hpp> <boost/asio/write.hpp> <boost/beast/core/flat_buffer.hpp>
  <boost/beast/core/tcp_stream.hpp> <boost/beast/http/parser.hpp> <boost/beast/http/read.hpp>)

# Test code compiles without optimisation: the code under test keeps the build's own level, and
# a test source, unoptimised, compiles in about two thirds of the time. Its precompiled header
# is built the same way, as a header precompiled at another level does not apply.
set(TOLVARAN_TEST_CODE_OPTIONS -O0)

macro(tolvaran_headers_once_begin)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${TOLVARAN_UNITY_BATCH_SIZE})
endmacro()

# Appends the build-system targets of `dir` and of every folder below it to `out`.
function(tolvaran_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    tolvaran_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# True in `out` when `target` compiles C++ sources.
function(tolvaran_compiles_cxx target out)
  get_target_property(type ${target} TYPE)
  set(${out} FALSE PARENT_SCOPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.(cc|cpp|cxx)$")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# A target that only owns a precompiled header, compiled with the same flags as its users so
# that they can reuse it.
function(tolvaran_pch_owner name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LINK" ${ARGN})
  set(anchor ${CMAKE_BINARY_DIR}/headers_once/${name}.cc)
  file(CONFIGURE OUTPUT ${anchor} CONTENT "// Owns the precompiled header ${name}.\n")
  add_library(${name} STATIC ${anchor})
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF EXCLUDE_FROM_ALL ON)
endfunction()

function(tolvaran_headers_once_end)
  tolvaran_targets_below(${PROJECT_SOURCE_DIR} targets)
  tolvaran_pch_owner(tolvaran_pch_library LINK tolvaran_base nlohmann_json::nlohmann_json
                     HEADERS ${TOLVARAN_PCH_LIBRARY_HEADERS})
  if(TOLVARAN_BUILD_TESTS)
    tolvaran_pch_owner(tolvaran_pch_test LINK tolvaran_base nlohmann_json::nlohmann_json GTest::gtest GTest::gmock
                       HEADERS ${TOLVARAN_PCH_LIBRARY_HEADERS} ${TOLVARAN_PCH_TEST_HEADERS})
    target_compile_options(tolvaran_pch_test PRIVATE ${TOLVARAN_TEST_CODE_OPTIONS})
  endif()
  foreach(target IN LISTS targets)
    tolvaran_compiles_cxx(${target} cxx)
    if(NOT cxx)
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      # Source properties are read and set by full path: a relative one would be taken as
      # relative to this folder, not the target's.
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
      # A source compiled with options of its own cannot use a header precompiled without them
      # (unity batches leave such sources out by themselves).
      get_source_file_property(options ${source} DIRECTORY ${source_dir} COMPILE_OPTIONS)
      if(options)
        set_source_files_properties(${source} DIRECTORY ${source_dir} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
      # Generated sources (embedded assets) stay alone, so that a changed asset recompiles only
      # its own array.
      get_source_file_property(generated ${source} DIRECTORY ${source_dir} GENERATED)
      if(generated)
        set_source_files_properties(${source} DIRECTORY ${source_dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
    get_target_property(links ${target} LINK_LIBRARIES)
    set(test_code FALSE)
    if("GTest::gtest" IN_LIST links OR "GTest::gmock" IN_LIST links)
      set(test_code TRUE)
      target_compile_options(${target} PRIVATE ${TOLVARAN_TEST_CODE_OPTIONS})
    endif()
    if("Boost::headers" IN_LIST links)
      # Few targets use the networking library, and most of their time goes to its headers.
      target_precompile_headers(${target} PRIVATE ${TOLVARAN_PCH_LIBRARY_HEADERS} ${TOLVARAN_PCH_NETWORK_HEADERS})
    elseif(TARGET tolvaran_pch_test AND test_code)
      target_precompile_headers(${target} REUSE_FROM tolvaran_pch_test)
    else()
      target_precompile_headers(${target} REUSE_FROM tolvaran_pch_library)
    endif()
  endforeach()
endfunction()
