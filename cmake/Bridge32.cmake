# Corvane.bridge32: the bridge program built for i386, for i386 modules hosted from an x86-64 build.
#
# The outer build drives a second configure of this source tree (build/bridge32/, the toolchain in
# cmake/toolchain-i386.cmake) in which CORVANE_BRIDGE_ONLY is set: that build defines the bridge
# program and the test plug-ins and builds only the bridge (into the same dist folder) and the i386
# test effect and gain bundle (build/bridge32/tests/plugins/). Its ninja runs at every build of the
# outer one and does nothing when nothing changed; it uses ccache as the outer build does and the
# job count of CORVANE_BRIDGE32_JOBS, else of the environment's JOBS or CMAKE_BUILD_PARALLEL_LEVEL
# at configure time (tools/build.sh exports JOBS), else half the machine's cores.
#
# Where the i386 compiler or libraries are missing, configure says why in one line and the rest
# builds; the i386 tests then skip with that reason.
#
# Sets CORVANE_BRIDGE32_BUILT (TRUE/FALSE), CORVANE_BRIDGE32_REASON, CORVANE_BRIDGE32_PROGRAM and
# CORVANE_I386_TEST_PLUGIN_DIR for the tests.

if(CORVANE_BRIDGE_ONLY)
  # The sub-build itself: the bridge (plugin/) and the test plug-ins; the including file stops here.
  add_subdirectory(tests/plugins)
  return()
endif()

option(CORVANE_BRIDGE32 "Build Corvane.bridge32 for i386 modules where the i386 libraries are installed" ON)
set(CORVANE_I386_LIBDIR /usr/lib/i386-linux-gnu CACHE PATH "Where the i386 libraries and their pkg-config files are looked for")
set(CORVANE_BRIDGE32_BUILT FALSE)
set(CORVANE_BRIDGE32_PROGRAM ${CORVANE_DIST_DIR}/Corvane.bridge32)
set(CORVANE_I386_TEST_PLUGIN_DIR ${CMAKE_BINARY_DIR}/bridge32/tests/plugins)

# The first reason found, or empty when the sub-build can go ahead.
function(corvane_bridge32_reason out)
  set(${out} "" PARENT_SCOPE)
  if(NOT CORVANE_BRIDGE32)
    set(${out} "CORVANE_BRIDGE32 is OFF" PARENT_SCOPE)
    return()
  endif()
  if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" OR NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(${out} "not an x86-64 build" PARENT_SCOPE)
    return()
  endif()
  if(CORVANE_SANITIZE OR CORVANE_TSAN OR CORVANE_FUZZ)
    set(${out} "sanitizer and fuzzing builds leave it out" PARENT_SCOPE)
    return()
  endif()
  find_program(gxx NAMES g++)
  if(NOT gxx)
    set(${out} "no g++" PARENT_SCOPE)
    return()
  endif()
  set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/bridge32-probe)
  file(WRITE ${probe}.cpp "#include <string>\nint main() { return int(std::string(\"i386\").size() != 4 || sizeof(void*) != 4); }\n")
  execute_process(COMMAND ${gxx} -m32 -msse2 -mfpmath=sse ${probe}.cpp -o ${probe}
    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  if(failed)
    set(${out} "g++ -m32 cannot build a program (install g++-multilib)" PARENT_SCOPE)
    return()
  endif()
  set(libdir ${CORVANE_I386_LIBDIR})
  find_program(pkgconfig NAMES i686-linux-gnu-pkg-config i386-linux-gnu-pkg-config pkg-config)
  set(missing "")
  foreach(module cairo cairo-ft cairo-xlib cairo-png fontconfig freetype2 x11 sqlite3 lua5.2-c++)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_LIBDIR=${libdir}/pkgconfig:/usr/share/pkgconfig PKG_CONFIG_PATH=
      ${pkgconfig} --exists ${module} RESULT_VARIABLE absent OUTPUT_QUIET ERROR_QUIET)
    if(absent)
      list(APPEND missing ${module})
    endif()
  endforeach()
  foreach(component serialization thread filesystem system regex date_time timer)
    if(NOT EXISTS ${libdir}/libboost_${component}.so)
      list(APPEND missing boost_${component})
    endif()
  endforeach()
  if(NOT EXISTS ${libdir}/libtinyxml.a)
    list(APPEND missing tinyxml)
  endif()
  if(missing)
    list(JOIN missing ", " text)
    set(${out} "no i386 ${text} (tools/setup.sh installs them)" PARENT_SCOPE)
  endif()
endfunction()

corvane_bridge32_reason(CORVANE_BRIDGE32_REASON)
if(CORVANE_BRIDGE32_REASON)
  message(STATUS "Corvane.bridge32 left out: ${CORVANE_BRIDGE32_REASON}")
  return()
endif()
set(CORVANE_BRIDGE32_BUILT TRUE)

# Its own ninja cannot share the outer one's job slots: it takes the count the outer build was
# started with where configure can know it, else half the machine.
set(jobs "${CORVANE_BRIDGE32_JOBS}")
if(NOT jobs)
  set(jobs "$ENV{JOBS}")
endif()
if(NOT jobs)
  set(jobs "$ENV{CMAKE_BUILD_PARALLEL_LEVEL}")
endif()
if(NOT jobs)
  cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
  math(EXPR jobs "(${cores} + 1) / 2")
endif()

include(ExternalProject)
set(i386Targets corvane_bridge corvane_test_hostingTest corvane_vst3_gain)
ExternalProject_Add(corvane_bridge32
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/bridge32
  PREFIX ${CMAKE_BINARY_DIR}/bridge32-ep
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchain-i386.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DCORVANE_BRIDGE_ONLY=ON
    -DCORVANE_BRIDGE_PROGRAM_NAME=Corvane.bridge32
    -DCORVANE_DIST_DIR=${CORVANE_DIST_DIR}
    -DCORVANE_DEBUG_DIR=${CORVANE_DEBUG_DIR}
    -DCORVANE_SPLIT_DEBUG=${CORVANE_SPLIT_DEBUG}
    -DCORVANE_BUILD_TESTS=OFF
    -DCORVANE_BUILD_BENCH=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${i386Targets} -j ${jobs}
  INSTALL_COMMAND ""
  BUILD_ALWAYS TRUE
  LOG_CONFIGURE TRUE
  LOG_BUILD TRUE
  LOG_OUTPUT_ON_FAILURE TRUE
  BUILD_BYPRODUCTS ${CORVANE_BRIDGE32_PROGRAM} ${CORVANE_I386_TEST_PLUGIN_DIR}/hostingTest.so)
# The modules' folder is complete only with both bridges.
add_dependencies(corvane_modules corvane_bridge32)
