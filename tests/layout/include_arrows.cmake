# Fails when a folder includes one that sits above it: src/updates is below src/serve, and
# src/live and src/json are below both. The stages of src/answer stand in this order from the
# bottom: words, facts (the types every stage shares), entities, question, scoring, selection,
# retrieval, map, compose, and answer_question above them all. Run with -DROOT=<repository root>.
set(rules
  "src/updates|src/serve/"
  "src/live|src/serve/|src/updates/"
  "src/json|src/serve/|src/updates/")
set(answer_stages words facts entities question scoring selection retrieval map compose)
set(above_stages ${answer_stages})
foreach(stage IN LISTS answer_stages)
  list(POP_FRONT above_stages)
  set(rule "src/answer/${stage}|src/answer/answer_question")
  foreach(above IN LISTS above_stages)
    string(APPEND rule "|src/answer/${above}/")
  endforeach()
  list(APPEND rules "${rule}")
endforeach()
set(faults "")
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
if(faults)
  message(FATAL_ERROR "Includes that run against the layers:\n${faults}")
endif()
