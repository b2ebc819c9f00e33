# What the parts beside talovex need. talovex itself needs nothing but a
# C++20 compiler and CMake; every other part is built when what it needs is
# found, and the configure step ends with one line that names what it left
# out and the Debian packages that bring it (scripts/install-deps installs
# them all). To try a build without one of them, hide it with
# -DCMAKE_DISABLE_FIND_PACKAGE_<Name>=ON, Name one of Ansilove, Vterm, PNG,
# ZLIB, GTest.

# A C library found by its header and its file, as the target Name::Name.
function(talovex_find_library name header library)
  set(${name}_FOUND FALSE PARENT_SCOPE)
  if(CMAKE_DISABLE_FIND_PACKAGE_${name})
    return()
  endif()
  find_path(${name}_INCLUDE_DIR ${header})
  find_library(${name}_LIBRARY ${library})
  mark_as_advanced(${name}_INCLUDE_DIR ${name}_LIBRARY)
  if(${name}_INCLUDE_DIR AND ${name}_LIBRARY)
    add_library(${name}::${name} UNKNOWN IMPORTED)
    set_target_properties(${name}::${name} PROPERTIES IMPORTED_LOCATION "${${name}_LIBRARY}"
                                                      INTERFACE_INCLUDE_DIRECTORIES "${${name}_INCLUDE_DIR}")
    set(${name}_FOUND TRUE PARENT_SCOPE)
  endif()
endfunction()

# The package that brings what `found` names, added to the list when missing.
function(talovex_need list found package)
  if(NOT ${found})
    list(APPEND ${list} ${package})
    set(${list} ${${list}} PARENT_SCOPE)
  endif()
endfunction()

# A part left out, with the packages that would bring it; reported at the end.
function(talovex_leave_out part packages)
  list(JOIN packages " " packages)
  set_property(GLOBAL APPEND PROPERTY TALOVEX_LEFT_OUT "${part} (${packages})")
  set_property(GLOBAL PROPERTY TALOVEX_LEFT_OUT_FOR_PACKAGES ON)
endfunction()

# A part left out for a reason no package mends.
function(talovex_leave_out_because part reason)
  set_property(GLOBAL APPEND PROPERTY TALOVEX_LEFT_OUT "${part} (${reason})")
endfunction()

# The one line of the configure step about what is built.
function(talovex_report_left_out)
  get_property(left_out GLOBAL PROPERTY TALOVEX_LEFT_OUT)
  get_property(for_packages GLOBAL PROPERTY TALOVEX_LEFT_OUT_FOR_PACKAGES)
  if(left_out)
    list(JOIN left_out ", " left_out)
    set(mend "")
    if(for_packages)
      set(mend ": scripts/install-deps installs what is missing")
    endif()
    message(STATUS "TaloVex left out ${left_out}${mend}")
  else()
    message(STATUS "TaloVex builds every part")
  endif()
endfunction()

talovex_find_library(Ansilove ansilove.h ansilove)  # the preview's pictures
talovex_find_library(Vterm vterm.h vterm)           # what the terminal tests see
# A program for Windows takes zlib inside it: zlib1.dll is no DLL of Windows'
# (Wine brings one of its own, which hides its absence there).
set(ZLIB_USE_STATIC_LIBS ${WIN32})
find_package(PNG QUIET)                             # the preview writes its pictures with it
find_package(ZLIB QUIET)                            # ... compressed by it
find_package(Threads)                               # ... on every core
find_package(GTest QUIET)
# Debian has no GoogleTest built for Windows, only its sources (googletest):
# a build for Windows compiles them in its own tree, with gtest's own
# options, GoogleMock and the install left out.
set(TALOVEX_GTEST_PACKAGE libgtest-dev)
set(TALOVEX_TESTS_GROUP test)
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(TALOVEX_GTEST_PACKAGE googletest)
  set(TALOVEX_TESTS_GROUP windows)
  if(BUILD_TESTING AND NOT GTest_FOUND AND NOT CMAKE_DISABLE_FIND_PACKAGE_GTest)
    find_path(TALOVEX_GOOGLETEST_SOURCES googletest/CMakeLists.txt PATHS /usr/src/googletest NO_DEFAULT_PATH
              NO_CMAKE_FIND_ROOT_PATH)
    mark_as_advanced(TALOVEX_GOOGLETEST_SOURCES)
    if(TALOVEX_GOOGLETEST_SOURCES)
      # gtest's option() calls keep these, as a newer CMake would.
      set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
      set(BUILD_GMOCK OFF)
      set(INSTALL_GTEST OFF)
      add_subdirectory(${TALOVEX_GOOGLETEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
      set(GTest_FOUND TRUE)
    endif()
  endif()
  # The test programs are asked for their tests when ctest runs them under
  # Wine, not when they are built: the build needs no Wine.
  set(TALOVEX_GTEST_DISCOVERY DISCOVERY_MODE PRE_TEST)
  # Wine through a script that starts a test program again when Wine, not
  # the program, ended it (tests/windows/under_wine says when).
  if(TALOVEX_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/windows/under_wine ${TALOVEX_WINE})
  endif()
endif()
# The gallery test opens the gallery in it; it looks for it again when it runs.
find_program(TALOVEX_CHROMIUM_PROGRAM NAMES chromium chromium-browser)
mark_as_advanced(TALOVEX_CHROMIUM_PROGRAM)

set(TALOVEX_PREVIEW_NEEDS)
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  # Debian has no libansilove or libpng for Windows: the pictures are drawn
  # from a table the build takes from the build machine's libansilove.
  include(${CMAKE_CURRENT_LIST_DIR}/HostFaceTable.cmake)
  talovex_face_table_program(TALOVEX_FACE_TABLE_BUILT)
  talovex_need(TALOVEX_PREVIEW_NEEDS TALOVEX_FACE_TABLE_BUILT "g++;libansilove-dev;libpng-dev;zlib1g-dev")
  talovex_need(TALOVEX_PREVIEW_NEEDS ZLIB_FOUND libz-mingw-w64-dev)
else()
  talovex_need(TALOVEX_PREVIEW_NEEDS Ansilove_FOUND libansilove-dev)
  talovex_need(TALOVEX_PREVIEW_NEEDS PNG_FOUND libpng-dev)
  talovex_need(TALOVEX_PREVIEW_NEEDS ZLIB_FOUND zlib1g-dev)
endif()
# With TALOVEX_PORTABLE_ONLY, src/CMakeLists.txt builds the preview only when
# its layers are all ported.
set(TALOVEX_BUILD_PREVIEW ON)
if(TALOVEX_PREVIEW_NEEDS)
  set(TALOVEX_BUILD_PREVIEW OFF)
  talovex_leave_out("talovex-preview and the tools" "${TALOVEX_PREVIEW_NEEDS}")
endif()

# The tests cover the preview too; with TALOVEX_PORTABLE_ONLY, only the
# layers' own tests are built, which need GoogleTest alone.
set(TALOVEX_TESTS_NEED)
if(NOT TALOVEX_PORTABLE_ONLY)
  set(TALOVEX_TESTS_NEED ${TALOVEX_PREVIEW_NEEDS})
endif()
talovex_need(TALOVEX_TESTS_NEED GTest_FOUND ${TALOVEX_GTEST_PACKAGE})
if(NOT TALOVEX_PORTABLE_ONLY)
  talovex_need(TALOVEX_TESTS_NEED Vterm_FOUND libvterm-dev)
endif()
set(TALOVEX_BUILD_TESTS ${BUILD_TESTING})
if(BUILD_TESTING AND TALOVEX_TESTS_NEED AND TALOVEX_TESTS_ASKED)
  list(JOIN TALOVEX_TESTS_NEED " " missing)
  message(FATAL_ERROR "The tests were asked for (-DBUILD_TESTING=ON) but need ${missing}: "
                      "scripts/install-deps ${TALOVEX_TESTS_GROUP} installs them, or configure with -DBUILD_TESTING=OFF")
elseif(BUILD_TESTING AND TALOVEX_TESTS_NEED)
  set(TALOVEX_BUILD_TESTS OFF)
  talovex_leave_out("the tests" "${TALOVEX_TESTS_NEED}")
elseif(BUILD_TESTING AND NOT TALOVEX_CHROMIUM_PROGRAM AND NOT TALOVEX_PORTABLE_ONLY)
  talovex_leave_out("the gallery test" chromium)
endif()
