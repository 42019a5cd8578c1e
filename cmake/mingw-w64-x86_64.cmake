# Cross-building for 64-bit Windows with Debian's MinGW-w64 compilers (posix threads, so that
# std::thread and std::mutex work as on Linux). Used for Qt itself and for the program; see
# scripts/build-windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TALUMO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TALUMO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALUMO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TALUMO_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${TALUMO_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TALUMO_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the MinGW sysroot and from the prefixes named in
# CMAKE_PREFIX_PATH (the Qt built for MinGW); programs run at build time come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TALUMO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and tools built for Windows run on the build machine under wine.
find_program(TALUMO_WINE wine)
if(TALUMO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TALUMO_WINE})
endif()
