# Warnings are on in every build of our own targets (talovex_warnings, which
# talovex_build_flags carries). They stop the build only under
# TALOVEX_WERROR, which CI turns on, so that a newer compiler's new warning
# never breaks a user's or a packager's build.
option(TALOVEX_WERROR "Treat compiler warnings as errors (CI turns this on)" OFF)

add_library(talovex_warnings INTERFACE)
# Designated initializers leave the other members at their defaults on purpose.
target_compile_options(talovex_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                                  -Wno-missing-field-initializers)
if(TALOVEX_WERROR)
  target_compile_options(talovex_warnings INTERFACE -Werror)
endif()

# g++ 12 at -O3 reports overlapping copies inside std::string that cannot
# happen (GCC bug 105329): a literal joined to a temporary string is enough.
# The warning stays on for every other compiler.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(talovex_warnings INTERFACE -Wno-restrict)
endif()
