# Fails when a folder includes one that sits above it: src/updates is below src/serve, and
# src/live and src/json are below both. The stages of src/answer stand in this order from the
# bottom: words, facts (the types every stage shares), entities, question, scoring, selection,
# retrieval, map, compose, and answer_question above them all; a folder of src/answer that is not
# placed in this order fails too. src/render reads the answer through answer_question.h, words/
# and facts/; of a stage's own headers it may include only those listed in render_reads below.
# Run with -DROOT=<repository root>.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED ROOT OR ROOT STREQUAL "")
  message(FATAL_ERROR "ROOT is not set: run with -DROOT=<repository root>")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
foreach(landmark CMakeLists.txt src/answer/answer_question.h src/render src/serve src/updates src/live src/json)
  if(NOT EXISTS "${ROOT}/${landmark}")
    message(FATAL_ERROR "ROOT (${ROOT}) is not the repository root: it has no ${landmark}")
  endif()
endforeach()

set(answer_stages words facts entities question scoring selection retrieval map compose)
set(shared_stages words facts)
# Stage headers that src/render includes today; no other stage header may be added to it.
set(render_reads
  src/answer/compose/summary_composition.h
  src/answer/scoring/name_words.h
  src/answer/selection/amount_statements.h
  src/answer/selection/statement_words.h
  src/answer/selection/subject_mentions.h)

set(faults "")

# Every folder of src/answer has its place, and every place its folder.
file(GLOB answer_entries RELATIVE ${ROOT}/src/answer ${ROOT}/src/answer/*)
foreach(entry IN LISTS answer_entries)
  if(IS_DIRECTORY ${ROOT}/src/answer/${entry} AND NOT entry IN_LIST answer_stages)
    string(APPEND faults "  src/answer/${entry}/: a folder with no place among the stages\n")
  endif()
endforeach()
foreach(stage IN LISTS answer_stages)
  if(NOT IS_DIRECTORY ${ROOT}/src/answer/${stage})
    string(APPEND faults "  src/answer/${stage}/: a stage that is missing\n")
  endif()
endforeach()

set(rules
  "src/updates|src/serve/"
  "src/live|src/serve/|src/updates/"
  "src/json|src/serve/|src/updates/")
set(above_stages ${answer_stages})
foreach(stage IN LISTS answer_stages)
  list(POP_FRONT above_stages)
  set(rule "src/answer/${stage}|src/answer/answer_question")
  foreach(above IN LISTS above_stages)
    string(APPEND rule "|src/answer/${above}/")
  endforeach()
  list(APPEND rules "${rule}")
endforeach()
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(POP_FRONT parts folder)
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cc)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
      foreach(above IN LISTS parts)
        string(FIND "${line}" "\"${above}" at)
        if(at GREATER -1)
          file(RELATIVE_PATH name ${ROOT} ${source})
          string(APPEND faults "  ${name}: ${line}\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

# src/render and the stages' own headers.
file(GLOB_RECURSE sources ${ROOT}/src/render/*.h ${ROOT}/src/render/*.cc)
foreach(source IN LISTS sources)
  file(STRINGS ${source} includes REGEX "^#include \"src/answer/[^/\"]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"(src/answer/([^/\"]+)/[^\"]*)\".*" "\\1;\\2" target "${line}")
    list(GET target 0 header)
    list(GET target 1 stage)
    if(NOT stage IN_LIST shared_stages AND NOT header IN_LIST render_reads)
      file(RELATIVE_PATH name ${ROOT} ${source})
      string(APPEND faults "  ${name}: ${line} (inside the ${stage} stage)\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "The layout does not hold:\n${faults}")
endif()
