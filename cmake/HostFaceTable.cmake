# The pictures' glyphs and colours for a build without libansilove (Windows),
# and the picture its pictures are checked against: src/picture/
# make_face_table.cpp, built when CMake configures by the build machine's own
# compiler against its libansilove, libpng and zlib (Debian's, for Linux),
# writes them as headers into the build folder when the build runs. Nothing
# of libansilove's font is kept in the tree.
#
#   talovex_face_table_program(VARIABLE)
#
# builds the program (once a configure) into the build folder's host/ and sets
# VARIABLE true, or, when the build machine cannot build it, says so in one
# line and sets VARIABLE false.
#
#   talovex_face_table(DIR)
#
# makes DIR/picture/face_table.hpp and DIR/picture/face_table_reference.hpp
# the outputs of a build step, and sets TALOVEX_FACE_TABLE_FOUND.
function(talovex_face_table_program variable)
  get_property(tried GLOBAL PROPERTY TALOVEX_FACE_TABLE_TRIED)
  get_property(built GLOBAL PROPERTY TALOVEX_FACE_TABLE_BUILT)
  if(tried)
    set(${variable} ${built} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY TALOVEX_FACE_TABLE_TRIED TRUE)
  set_property(GLOBAL PROPERTY TALOVEX_FACE_TABLE_BUILT FALSE)
  set(${variable} FALSE PARENT_SCOPE)

  set(source ${CMAKE_SOURCE_DIR}/src/picture/make_face_table.cpp)
  set(beside ${CMAKE_SOURCE_DIR}/src/os/posix/memory.cpp)
  if(CMAKE_CROSSCOMPILING)
    # Toolchain files search programs on the build machine.
    find_program(TALOVEX_HOST_CXX NAMES c++ g++ clang++)
    mark_as_advanced(TALOVEX_HOST_CXX)
    set(host_cxx ${TALOVEX_HOST_CXX})
  else()
    set(host_cxx ${CMAKE_CXX_COMPILER})
  endif()
  set(mend "scripts/install-deps windows installs them")
  if(NOT host_cxx)
    message(STATUS "TaloVex cannot take the pictures' glyphs from libansilove: "
                   "the build machine has no c++ (g++; ${mend})")
    return()
  endif()
  set(program ${CMAKE_BINARY_DIR}/host/make_face_table)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/host)
  execute_process(COMMAND ${host_cxx} -std=c++20 -O2 -I${CMAKE_SOURCE_DIR}/src ${source} ${beside}
                          -lansilove -lpng -lz -o ${program}.new
                  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  # A change of the program's sources builds it again.
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source} ${beside})
  if(failed)
    message(STATUS "TaloVex cannot take the pictures' glyphs from libansilove: the build machine's ${host_cxx} "
                   "cannot build make_face_table with its libansilove, libpng and zlib "
                   "(libansilove-dev libpng-dev zlib1g-dev; ${mend})")
    return()
  endif()
  # Built again at each configure, it is replaced only when it changed, so
  # the headers, and the pictures' library, are not made again for nothing.
  file(COPY_FILE ${program}.new ${program} ONLY_IF_DIFFERENT)
  file(REMOVE ${program}.new)
  # A new libansilove on the build machine makes the headers again.
  execute_process(COMMAND ${host_cxx} -print-file-name=libansilove.so OUTPUT_VARIABLE library
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT IS_ABSOLUTE "${library}")
    set(library "")
  endif()
  set_property(GLOBAL PROPERTY TALOVEX_FACE_TABLE_LIBRARY ${library})
  set_property(GLOBAL PROPERTY TALOVEX_FACE_TABLE_BUILT TRUE)
  set(${variable} TRUE PARENT_SCOPE)
endfunction()

function(talovex_face_table dir)
  talovex_face_table_program(built)
  set(TALOVEX_FACE_TABLE_FOUND FALSE PARENT_SCOPE)
  if(NOT built)
    return()
  endif()
  set(program ${CMAKE_BINARY_DIR}/host/make_face_table)
  get_property(library GLOBAL PROPERTY TALOVEX_FACE_TABLE_LIBRARY)
  set(face ${dir}/picture/face_table.hpp)
  set(reference ${dir}/picture/face_table_reference.hpp)
  file(MAKE_DIRECTORY ${dir}/picture)
  add_custom_command(OUTPUT ${face} ${reference}
    COMMAND ${program} ${face} ${reference}
    DEPENDS ${program} ${library}
    COMMENT "Taking the pictures' glyphs and colours from libansilove")
  set(TALOVEX_FACE_TABLE_FOUND TRUE PARENT_SCOPE)
endfunction()
