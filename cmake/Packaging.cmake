# cpack -G DEB in the build directory makes a Debian package of what
# cmake --install installs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talovex)
set(CPACK_PACKAGE_CONTACT "TaloVex developers <talovex@localhost>" CACHE STRING "Maintainer of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "colour ANSI menu screens for a TriBBS bulletin board")
set(CPACK_PACKAGE_DESCRIPTION
    "TaloVex paints the menu pages of a TriBBS bulletin board for every security level on an emulated 80x25 PC "
    "text screen and writes the ANSI display files that the BBS shows to its callers, interactively or unattended "
    "from a nightly job. talovex-preview shows them as callers will see them and checks the menu sources.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)

# The package's Depends line is read from the programs by dpkg-shlibdeps
# (Debian: dpkg-dev, with file), with the versions they need; without it,
# the libraries are named without versions.
find_program(TALOVEX_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(TALOVEX_FILE_PROGRAM file)
mark_as_advanced(TALOVEX_DPKG_SHLIBDEPS TALOVEX_FILE_PROGRAM)
if(TALOVEX_DPKG_SHLIBDEPS AND TALOVEX_FILE_PROGRAM)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
  if(TALOVEX_BUILD_PREVIEW)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libansilove1, libpng16-16, zlib1g")
  endif()
endif()

include(CPack)
