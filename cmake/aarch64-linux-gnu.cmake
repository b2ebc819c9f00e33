# Cross-building for arm64 (a Raspberry Pi's Debian) with Debian's cross
# compiler and the arm64 libraries installed through multiarch
# (scripts/install-deps arm64):
#   cmake -S . -B build-arm64 -G Ninja --toolchain cmake/aarch64-linux-gnu.cmake
# The tests then run under qemu-user: the test programs through the
# emulator, the programs they start through binfmt.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Libraries and headers for arm64, programs (the emulator, man, chromium) of
# the machine that builds.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

find_program(TALOVEX_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
if(TALOVEX_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TALOVEX_QEMU_AARCH64})
endif()
