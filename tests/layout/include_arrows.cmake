# Fails when a folder includes one that sits above it: src/updates is below src/serve, and
# src/live and src/json are below both. Run with -DROOT=<repository root>.
set(rules
  "src/updates|src/serve/"
  "src/live|src/serve/|src/updates/"
  "src/json|src/serve/|src/updates/")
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
