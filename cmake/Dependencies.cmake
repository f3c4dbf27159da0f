# System libraries, all linked as shared objects (Debian's static Boost is not position independent).
find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS serialization thread filesystem system regex date_time timer)
find_package(PkgConfig REQUIRED)
# The C++ build of Lua: its errors are C++ exceptions, so they run our destructors. Only its headers
# are used at build time: the program loads the library itself, privately (vardun/lua/LuaLibrary.h).
pkg_check_modules(LUA REQUIRED lua5.2-c++)
add_library(corvane_lua_headers INTERFACE IMPORTED)
set_target_properties(corvane_lua_headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${LUA_INCLUDE_DIRS}")
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-ft cairo-xlib cairo-png)
pkg_check_modules(FONTS REQUIRED IMPORTED_TARGET fontconfig freetype2)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(SQLITE REQUIRED IMPORTED_TARGET sqlite3)
# TinyXML is linked from Debian's static archive (position independent) with its symbols made local
# to each module: a host that carries and exports its own TinyXML (C++ names, built with or without
# TIXML_USE_STL) can neither serve our calls nor see ours.
find_library(TINYXML_ARCHIVE NAMES libtinyxml.a REQUIRED)
add_library(corvane_tinyxml INTERFACE IMPORTED)
set_target_properties(corvane_tinyxml PROPERTIES
  INTERFACE_LINK_LIBRARIES "${TINYXML_ARCHIVE}" INTERFACE_LINK_OPTIONS "LINKER:--exclude-libs,libtinyxml.a")
if(NOT CORVANE_BRIDGE_ONLY)
  # Only the host tool reads and writes audio files.
  pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
endif()

add_library(corvane_deps INTERFACE)
target_compile_definitions(corvane_deps INTERFACE BOOST_BIND_GLOBAL_PLACEHOLDERS BOOST_ALLOW_DEPRECATED_HEADERS)
target_link_libraries(corvane_deps INTERFACE
  Boost::serialization Boost::thread Boost::filesystem Boost::system Boost::regex Boost::date_time Boost::timer
  corvane_lua_headers PkgConfig::CAIRO PkgConfig::FONTS PkgConfig::X11 PkgConfig::SQLITE corvane_tinyxml
  Threads::Threads ${CMAKE_DL_LIBS} rt)
