# duskmire_sources(<var> <dir>): every .cpp below <dir>, re-globbed when files come and go.
function(duskmire_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# duskmire_library(<name> <dir> [deps...]): a static library of the .cpp files below <dir>
# (an interface library while the folder has none), linking <deps> publicly.
function(duskmire_library name dir)
  duskmire_sources(sources ${dir})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()
