# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads variant, whose
# C++ library has std::thread). Used for the engine and for the libraries it links
# (scripts/build-windows.sh). Libraries and headers are looked for only under
# CMAKE_FIND_ROOT_PATH (the folders the caller names: the cross-built libraries and the
# header-only ones), never in the host's /usr; programs (glslc, Python) come from the host.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_zt_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_zt_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_zt_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_zt_mingw}-windres)
set(CMAKE_AR ${_zt_mingw}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_zt_mingw}-ranlib CACHE FILEPATH "")

# The toolchain's own Windows headers and libraries, then whatever the caller adds.
list(PREPEND CMAKE_FIND_ROOT_PATH /usr/${_zt_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The MinGW runtime (libgcc, libstdc++, winpthread) goes into each executable and DLL, so that
# they need nothing beside them but each other and the system's DLLs. -static only selects the
# static archives of libraries named with -l; DLLs named by their import libraries stay DLLs. A
# DLL exports its own symbols only, never the runtime's that it holds (a library without export
# markings exports all it has), or a program linking it would get those twice.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -Wl,--exclude-libs,ALL")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -Wl,--exclude-libs,ALL")
