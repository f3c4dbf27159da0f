# i386 on an x86-64 Debian machine with the i386 multiarch libraries (tools/setup.sh installs them).
# SSE2 arithmetic instead of x87: x87 keeps intermediates at 80 bits, so a float handed across the
# bridge and read back would differ from the stored one in its last bits.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CORVANE_I386_FLAGS "-m32 -msse2 -mfpmath=sse")
set(CMAKE_C_FLAGS_INIT "${CORVANE_I386_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${CORVANE_I386_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")
# The machine's own i386 programs run here: the build may run what it builds.
set(CMAKE_CROSSCOMPILING_EMULATOR "")
# pkg-config answers from the i386 .pc files only.
find_program(PKG_CONFIG_EXECUTABLE NAMES i686-linux-gnu-pkg-config i386-linux-gnu-pkg-config)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
