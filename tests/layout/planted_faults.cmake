# Runs the layout check on copies of the tree, each with one fault planted, and fails unless the
# check refuses every one of them for its own reason and passes the unchanged copy.
# Run with -DROOT=<repository root> -DCHECK=<include_arrows.cmake> -DWORK=<scratch folder>.
cmake_minimum_required(VERSION 3.25)
foreach(variable ROOT CHECK WORK)
  if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

set(tree ${WORK}/tree)
# A render source to plant an include in.
file(GLOB render_sources RELATIVE ${ROOT} ${ROOT}/src/render/*.cc)
list(GET render_sources 0 render_source)

# Each case: its name, what it plants in the copy, the ROOT it passes ("none" for no ROOT at all)
# and a phrase of the refusal ("" when the check must pass).
set(cases
  "unchanged tree|nothing|tree|"
  "no ROOT|nothing|none|ROOT is not set"
  "ROOT a folder that is not there|nothing|${WORK}/nowhere|has no CMakeLists.txt"
  "ROOT a folder inside the repository|nothing|${tree}/src|is not the repository root"
  "a folder of src/answer with no place|folder|tree|src/answer/ranking/: a folder with no place"
  "a stage folder gone|no_stage|tree|src/answer/map/: a stage that is missing"
  "render including a stage's own header|render|tree|inside the entities stage"
  "a stage including one above it|upward|tree|src/answer/words/word_set.h: #include \"src/answer/compose/")

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 plant)
  list(GET fields 2 root)
  list(LENGTH fields field_count)
  set(expected "")
  if(field_count GREATER 3)
    list(GET fields 3 expected)
  endif()

  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree})
  file(COPY ${ROOT}/CMakeLists.txt ${ROOT}/src DESTINATION ${tree})
  if(plant STREQUAL "folder")
    file(WRITE ${tree}/src/answer/ranking/rank.h "#pragma once\n")
  elseif(plant STREQUAL "no_stage")
    file(REMOVE_RECURSE ${tree}/src/answer/map)
  elseif(plant STREQUAL "render")
    file(APPEND ${tree}/${render_source} "#include \"src/answer/entities/entity_lookup.h\"\n")
  elseif(plant STREQUAL "upward")
    file(APPEND ${tree}/src/answer/words/word_set.h "#include \"src/answer/compose/related_questions.h\"\n")
  endif()

  if(root STREQUAL "none")
    set(root_option "")
  elseif(root STREQUAL "tree")
    set(root_option "-DROOT=${tree}")
  else()
    set(root_option "-DROOT=${root}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} ${root_option} -P ${CHECK}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  if(expected STREQUAL "")
    if(NOT status EQUAL 0)
      string(APPEND failures "  ${name}: refused: ${output}\n")
    endif()
  elseif(status EQUAL 0)
    string(APPEND failures "  ${name}: passed\n")
  else()
    string(FIND "${output}" "${expected}" at)
    if(at EQUAL -1)
      string(APPEND failures "  ${name}: refused without \"${expected}\": ${output}\n")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${tree})

if(failures)
  message(FATAL_ERROR "The layout check misjudged:\n${failures}")
endif()
