# cmake -DFILE=... -DDEBUG_DIR=... -DOBJCOPY=... -DREADELF=... -P SplitDebugFile.cmake
# Run after FILE was linked (see SplitDebug.cmake): its debug information and full symbol table go to
# DEBUG_DIR/<name>.debug, FILE keeps code and dynamic symbols plus a .gnu_debuglink to that file, and
# DEBUG_DIR/.build-id/xx/yyyy.debug links to it, the layout gdb and elfutils search by build id.
get_filename_component(name "${FILE}" NAME)
set(kept "${DEBUG_DIR}/${name}.debug")
file(MAKE_DIRECTORY "${DEBUG_DIR}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed ERROR_VARIABLE err OUTPUT_QUIET)
  if(failed)
    message(FATAL_ERROR "${ARGN}: ${err}")
  endif()
endfunction()

run("${OBJCOPY}" --only-keep-debug "${FILE}" "${kept}")
# The link is made by a relative name: gdb looks for it beside the file, in .debug/ there, and under
# its debug-file-directory; the build id below is what finds it from build/debug.
run("${OBJCOPY}" --strip-all --remove-section=.gnu_debuglink "--add-gnu-debuglink=${kept}" "${FILE}")

execute_process(COMMAND "${READELF}" -n "${FILE}" OUTPUT_VARIABLE notes RESULT_VARIABLE failed)
if(NOT failed AND notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
  set(link "${DEBUG_DIR}/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
  get_filename_component(link_dir "${link}" DIRECTORY)
  file(MAKE_DIRECTORY "${link_dir}")
  file(REMOVE "${link}")
  file(CREATE_LINK "../../${name}.debug" "${link}" SYMBOLIC)
endif()
