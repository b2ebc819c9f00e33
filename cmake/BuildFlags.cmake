# What every target of ours is built with, set on the targets rather than on
# the whole directory tree: the warnings, the hardening, and the sanitizers or
# the fuzzers' coverage when asked for. A layer, a program or a test links
# talovex_build_flags PRIVATE; what a library's link options need (the
# sanitizers' runtime) reaches the programs that link it.
include(cmake/Warnings.cmake)
include(cmake/Hardening.cmake)

add_library(talovex_build_flags INTERFACE)
target_link_libraries(talovex_build_flags INTERFACE talovex_warnings talovex_hardening)
if(TALOVEX_FUZZ)
  # The libraries are built with coverage for the fuzzers; they add the runtime.
  target_compile_options(talovex_build_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                       -fno-sanitize-recover=all)
  target_link_options(talovex_build_flags INTERFACE -fsanitize=address,undefined)
endif()
if(TALOVEX_SANITIZE)
  # With the sanitizers' instrumentation and optimisation on, g++ 12 warns of
  # "maybe uninitialized" values inside std::regex that are not.
  target_compile_options(talovex_build_flags INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all
                                                       -fno-omit-frame-pointer -Wno-maybe-uninitialized)
  target_link_options(talovex_build_flags INTERFACE -fsanitize=address,undefined)
endif()
