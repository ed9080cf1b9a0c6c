# One object library per source folder; folders that hold no code yet add nothing.
set(DVX_SUBSYSTEM_TARGETS "")

function(dvx_add_subsystem name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(dvx_${name} OBJECT ${sources})
  target_include_directories(dvx_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(dvx_${name} PUBLIC ${ARGN})
  if(DVX_UNITY_BUILD)
    # Two thirds of a game file's compile time went to parsing the headers
    # it shares with its neighbours: a few files of a folder built as one
    # parse them once. The names in a file's unnamed namespace must then
    # differ from those of the other files of its folder.
    set_target_properties(dvx_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${DVX_UNITY_BUILD})
  endif()
  set(DVX_SUBSYSTEM_TARGETS ${DVX_SUBSYSTEM_TARGETS} dvx_${name} PARENT_SCOPE)
endfunction()
