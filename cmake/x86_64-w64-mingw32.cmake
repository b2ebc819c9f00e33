# Cross-building for 64-bit Windows with Debian's MinGW-w64 compiler (its
# POSIX-threads flavour, which std::thread needs) and testing under Wine
# (scripts/install-deps windows; scripts/windows-tests does it all):
#   cmake -S . -B build-windows -G Ninja --toolchain cmake/x86_64-w64-mingw32.cmake
# The programs are linked static: the C++ runtime, libgcc and winpthread go
# inside the .exe, which then needs only the system's own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TALOVEX_MINGW_PREFIX x86_64-w64-mingw32)
# GoogleTest's own project is C and C++.
set(CMAKE_C_COMPILER ${TALOVEX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALOVEX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TALOVEX_MINGW_PREFIX}-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Libraries and headers for Windows (MinGW's zlib among them), programs of
# the machine that builds.
set(CMAKE_FIND_ROOT_PATH /usr/${TALOVEX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The test programs run under Wine. Debian's wine package puts the wine
# command on PATH; wine64 alone has only its loader.
find_program(TALOVEX_WINE NAMES wine wine64 PATHS /usr/lib/wine)
if(TALOVEX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TALOVEX_WINE})
endif()
