set(CORVANE_DIST_DIR ${CMAKE_BINARY_DIR}/dist/Corvane CACHE PATH "Folder the modules, the bridge, styles and scripts are put together in")

# corvane_add_module(NAME OUTPUTS n INSTRUMENT 0|1 UNIQUE_ID_OFFSET k)
# One plug-in module: the shared core plus the entry point compiled with this build's traits.
function(corvane_add_module name)
  cmake_parse_arguments(M "" "OUTPUTS;INSTRUMENT;UNIQUE_ID_OFFSET" "" ${ARGN})
  add_library(${name} MODULE ${CMAKE_SOURCE_DIR}/plugin/PluginEntry.cpp $<TARGET_OBJECTS:corvane_core> $<TARGET_OBJECTS:corvane_resources>)
  target_compile_definitions(${name} PRIVATE
    CORVANE_OUTPUTS=${M_OUTPUTS} CORVANE_INSTRUMENT=${M_INSTRUMENT} CORVANE_UNIQUE_ID_OFFSET=${M_UNIQUE_ID_OFFSET})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PRIVATE corvane_deps)
  # nodelete: the shared Boost.Serialization registry holds entries of every copy of our types; a
  # module unmapped by dlclose would take the entries another loaded build still reads and writes with.
  # now: every name binds when the host loads the module, so a library copy of the host's that lacks
  # a function we call makes the load fail instead of ending the process at the first call.
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/exports.map -Wl,-Bsymbolic -Wl,--no-undefined -Wl,-z,nodelete
    -Wl,-z,now)
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CORVANE_DIST_DIR}
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/exports.map)
  corvane_split_debug(${name})
endfunction()
