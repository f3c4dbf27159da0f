# corvane_split_debug(TARGET): after each link, the target's debug information moves into
# CORVANE_DEBUG_DIR/<file name>.debug and the installed file keeps only its code and dynamic symbols,
# with a debug link (name and checksum) and its build id pointing at the kept file. A DAW scans and
# loads every module and a user copies the whole folder, so what they carry is code only; a crash's
# stack still resolves with gdb -iex "set debug-file-directory <build>/debug" (the build-id tree
# under it), with addr2line -e <build>/debug/<file>.debug, or with the .debug file beside the binary.
#
# Sanitizer and fuzzing builds keep the information in place: their own symbolizer reads it from the
# program or module that runs.
set(CORVANE_DEBUG_DIR ${CMAKE_BINARY_DIR}/debug CACHE PATH "Where the debug information split off the installed modules and bridges is kept")
if(CORVANE_SANITIZE OR CORVANE_TSAN OR CORVANE_FUZZ)
  set(CORVANE_SPLIT_DEBUG_DEFAULT OFF)
else()
  set(CORVANE_SPLIT_DEBUG_DEFAULT ON)
endif()
option(CORVANE_SPLIT_DEBUG "Keep the installed modules' and bridges' debug information in CORVANE_DEBUG_DIR" ${CORVANE_SPLIT_DEBUG_DEFAULT})

function(corvane_split_debug target)
  if(NOT CORVANE_SPLIT_DEBUG)
    return()
  endif()
  if(NOT CMAKE_OBJCOPY OR NOT CMAKE_READELF)
    message(FATAL_ERROR "CORVANE_SPLIT_DEBUG needs objcopy and readelf (binutils)")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}> -DDEBUG_DIR=${CORVANE_DEBUG_DIR}
      -DOBJCOPY=${CMAKE_OBJCOPY} -DREADELF=${CMAKE_READELF} -P ${CMAKE_SOURCE_DIR}/cmake/SplitDebugFile.cmake
    VERBATIM)
endfunction()
