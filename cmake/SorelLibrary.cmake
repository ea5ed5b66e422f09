# sorel_add_library(<name> DIRS <subfolders...> [LIBS <public link targets...>])
#
# One library from the sources, headers and forms found in the given subfolders
# of the current folder. A library whose folders hold no source yet is an
# interface target that only forwards its link libraries.
function(sorel_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
  set(patterns)
  foreach(dir ${ARG_DIRS})
    list(APPEND patterns
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.ui
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.qrc)
  endforeach()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${patterns})
  set(sources ${files})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${files})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    # Forms compiled by AUTOUIC are part of the library's interface: a panel's header may
    # hold its Ui_ class, and another library may build a page on the same form.
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/include)
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()
