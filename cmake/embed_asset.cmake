# Build-time generation of C++ sources from files in assets/, run as a script:
#   cmake -DMODE=bytes -DINPUT=<file> -DOUTPUT=<file.cc> -DFUNCTION=<name> -DRETURN=Bytes|text
#     defines `FUNCTION()` returning the file's bytes (as Bytes or as std::string_view)
#   cmake -DMODE=words -DINPUT=<file> -DOUTPUT=<file.h> -DNAME=<constant> -DCOUNT=<n>
#     declares `NAME`, a constexpr array of the file's non-empty lines, which must be COUNT
# The output is rewritten only when its text changes, so unchanged assets rebuild nothing.

function(write_if_changed path text)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${text}")
endfunction()

if(MODE STREQUAL "bytes")
  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
  # One line per 32 bytes keeps the generated file readable by compilers and people alike.
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" body "${body}")
  if(RETURN STREQUAL "text")
    set(signature "std::string_view ${FUNCTION}()")
    set(result "std::string_view(reinterpret_cast<const char*>(kBytes), ${size})")
  else()
    set(signature "Bytes ${FUNCTION}()")
    set(result "Bytes(kBytes, ${size})")
  endif()
  # A trailing zero keeps the array non-empty for an empty file; it is not part of the view.
  write_if_changed("${OUTPUT}" "// Generated from ${INPUT} by cmake/embed_asset.cmake; do not edit.
#include \"src/render/built_in_assets.h\"

namespace tolvaran {
namespace {
alignas(8) constexpr unsigned char kBytes[] = {
${body}0x00};
}  // namespace

${signature} { return ${result}; }

}  // namespace tolvaran
")
elseif(MODE STREQUAL "words")
  file(STRINGS "${INPUT}" lines)
  set(words "")
  set(count 0)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" word)
    if(word STREQUAL "")
      continue()
    endif()
    if(NOT word MATCHES "^[a-z0-9]+$")
      message(FATAL_ERROR "${INPUT}: \"${word}\" is not a lower-case ASCII word")
    endif()
    string(APPEND words "    \"${word}\",\n")
    math(EXPR count "${count} + 1")
  endforeach()
  if(NOT count EQUAL COUNT)
    message(FATAL_ERROR "${INPUT}: ${count} words, expected ${COUNT}")
  endif()
  write_if_changed("${OUTPUT}" "// Generated from ${INPUT} by cmake/embed_asset.cmake; do not edit.
#pragma once
#include <array>
#include <string_view>

namespace tolvaran {

inline constexpr std::array<std::string_view, ${count}> ${NAME} = {
${words}};

}  // namespace tolvaran
")
else()
  message(FATAL_ERROR "embed_asset.cmake: unknown MODE \"${MODE}\"")
endif()
