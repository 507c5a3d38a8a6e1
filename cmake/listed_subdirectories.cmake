# Adds every subfolder of the current source folder that has a CMakeLists.txt, in name order, so
# that an area registers itself by adding its folder. RECURSE looks at every depth; node_modules
# folders are never looked into.
function(add_listed_subdirectories)
  cmake_parse_arguments(ARG "RECURSE" "" "" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS */CMakeLists.txt)
  else()
    file(GLOB lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS */CMakeLists.txt)
  endif()
  list(FILTER lists EXCLUDE REGEX "node_modules")
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(dir ${list_file} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()
