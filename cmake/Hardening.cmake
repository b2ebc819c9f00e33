# The hardening Debian builds its packages with (dpkg-buildflags with
# hardening=+all, as debian/rules asks): fortified libc calls, a stack
# protector, stack clash protection, control flow protection where the
# processor has it, format strings checked, full RELRO with bind-now, and
# position-independent programs. Windows' programs (PE, with MinGW-w64) get
# what of it their compiler and linker have.
# A packager who gives these in CXXFLAGS and LDFLAGS (debian/rules does)
# keeps their own; otherwise the optimised build types of our own targets get
# them here, through talovex_build_flags. Debug builds, the sanitizers and the
# fuzzers go without: fortification needs optimisation and hides faults from
# AddressSanitizer.
option(TALOVEX_HARDENING "Build optimised programs with Debian's hardening flags, unless CXXFLAGS give them" ON)

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_library(talovex_hardening INTERFACE)
set(TALOVEX_HARDENED_CONFIGS "Release,RelWithDebInfo,MinSizeRel")
if(TALOVEX_HARDENING AND NOT TALOVEX_SANITIZE AND NOT TALOVEX_FUZZ AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  set(optimised "$<CONFIG:${TALOVEX_HARDENED_CONFIGS}>")
  target_compile_definitions(talovex_hardening INTERFACE "$<${optimised}:_FORTIFY_SOURCE=2>")
  target_compile_options(talovex_hardening INTERFACE
                         "$<${optimised}:-fstack-protector-strong;-Wformat;-Werror=format-security>")
  if(WIN32)
    # MinGW-w64's fortified calls and its stack protector live in GCC's
    # libssp (linked static, as the whole program is), not in the C runtime.
    # Stack clash protection is left out: MinGW's GCC 12 crashes on it (an
    # internal compiler error in its SEH unwind code, menus/capture.cpp).
    target_link_libraries(talovex_hardening INTERFACE "$<${optimised}:ssp>")
  else()
    target_compile_options(talovex_hardening INTERFACE "$<${optimised}:-fstack-clash-protection>")
  endif()
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
    target_compile_options(talovex_hardening INTERFACE "$<${optimised}:-fcf-protection>")
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    target_compile_options(talovex_hardening INTERFACE "$<${optimised}:-mbranch-protection=standard>")
  endif()
  if(WIN32)
    # RELRO and bind-now are ELF's; the PE linker's own (address layout
    # randomised with high entropy, no execution of data) say it explicitly.
    target_link_options(talovex_hardening INTERFACE
                        "$<${optimised}:LINKER:--dynamicbase;LINKER:--high-entropy-va;LINKER:--nxcompat>")
  elseif(NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-z,now")
    target_link_options(talovex_hardening INTERFACE "$<${optimised}:LINKER:-z,relro;LINKER:-z,now>")
  endif()
endif()
