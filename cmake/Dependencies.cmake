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
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)

add_library(corvane_deps INTERFACE)
target_compile_definitions(corvane_deps INTERFACE BOOST_BIND_GLOBAL_PLACEHOLDERS BOOST_ALLOW_DEPRECATED_HEADERS)
target_link_libraries(corvane_deps INTERFACE
  Boost::serialization Boost::thread Boost::filesystem Boost::system Boost::regex Boost::date_time Boost::timer
  corvane_lua_headers PkgConfig::CAIRO PkgConfig::FONTS PkgConfig::X11 PkgConfig::SQLITE PkgConfig::TINYXML
  Threads::Threads ${CMAKE_DL_LIBS} rt)
