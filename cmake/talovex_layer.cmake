# One folder of src/ is one layer: the static library talovex_NAME, made of
# the folder's .cpp files but its tests, fuzzers and programs (*_test.cpp,
# *_fuzzer.cpp, *_main.cpp).
#
#   talovex_layer(NAME [PLATFORM_FOLDERS] [DEPENDS layer...] [LIBRARIES library...] [PROGRAMS file...])
#
# DEPENDS names the layers below it that its code includes, LIBRARIES what it
# needs from outside; PROGRAMS are further files with a main() of their own,
# left out of the library for the folder to make its programs of. The folder's headers are reached as "NAME/file.hpp"
# through an include directory of its own that holds nothing but this
# folder, and a library passes on only its own and its layers' directories:
# a header of a layer above, or of one not named, is not found, so an include
# that goes the wrong way fails to build. scripts/check-includes reads the
# same DEPENDS lists and says so before the compiler does.
#
# PLATFORM_FOLDERS (the os layer) adds the .cpp files of the folder for the
# platform being built: posix/ everywhere but Windows, win32/ there. The
# headers stay in the layer's own folder, the same for every platform.
#
# When the tests are built (TALOVEX_BUILD_TESTS) the folder's *_test.cpp
# files are the test program talovex_NAME_tests, linked to this layer alone
# (and the test support).
#
# With TALOVEX_PORTABLE_ONLY a layer not in TALOVEX_PORTABLE_LAYERS is still
# declared, for the include directories of the layers above it, but left out
# of the build; a layer in it is built, and its tests where every layer under
# it is portable too (only then does the program link) and the layer is in
# TALOVEX_PORTABLE_TESTS (its tests need no more of the test support).
function(talovex_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "PLATFORM_FOLDERS" "" "DEPENDS;LIBRARIES;PROGRAMS")
  talovex_layer_portability(${name} "${LAYER_DEPENDS}")
  set(include_root ${CMAKE_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${include_root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${name} SYMBOLIC)

  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(LAYER_PLATFORM_FOLDERS)
    set(platform posix)
    if(WIN32)
      set(platform win32)
    endif()
    file(GLOB platform_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${platform}/*.cpp)
    list(APPEND sources ${platform_sources})
  endif()
  list(FILTER sources EXCLUDE REGEX "(_test|_fuzzer|_main)\\.cpp$")
  foreach(program ${LAYER_PROGRAMS})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${program})
  endforeach()
  list(TRANSFORM LAYER_DEPENDS PREPEND talovex_ OUTPUT_VARIABLE layers)
  if(sources)
    add_library(talovex_${name} STATIC ${sources})
    target_include_directories(talovex_${name} PUBLIC ${include_root})
    target_link_libraries(talovex_${name} PUBLIC ${layers} ${LAYER_LIBRARIES})
    target_link_libraries(talovex_${name} PRIVATE talovex_build_flags)
    if(NOT portable)
      set_target_properties(talovex_${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
  else()
    # Programs only (the tools): the layer carries their include directory and links.
    add_library(talovex_${name} INTERFACE)
    target_include_directories(talovex_${name} INTERFACE ${include_root})
    target_link_libraries(talovex_${name} INTERFACE ${layers} ${LAYER_LIBRARIES})
  endif()

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(WIN32)
    get_property(not_on_windows GLOBAL PROPERTY TALOVEX_NOT_ON_WINDOWS)
    list(TRANSFORM not_on_windows REPLACE "\\|.*" "")
    list(REMOVE_ITEM tests ${not_on_windows})
  endif()
  if(TALOVEX_PORTABLE_ONLY AND NOT name IN_LIST TALOVEX_PORTABLE_TESTS)
    set(linkable OFF)
  endif()
  if(TALOVEX_BUILD_TESTS AND tests AND linkable)
    add_executable(talovex_${name}_tests ${tests})
    target_link_libraries(talovex_${name}_tests PRIVATE talovex_${name} talovex_test_support GTest::gtest_main
                                                        talovex_build_flags)
    gtest_discover_tests(talovex_${name}_tests DISCOVERY_TIMEOUT 60 ${TALOVEX_GTEST_DISCOVERY})
    set_property(GLOBAL APPEND PROPERTY TALOVEX_TEST_PROGRAMS talovex_${name}_tests)
  elseif(TALOVEX_BUILD_TESTS AND tests)
    set_property(GLOBAL APPEND PROPERTY TALOVEX_UNTESTED_LAYERS ${name})
  endif()
endfunction()

# A test file that cannot apply on Windows, and why (no semicolon in it):
# left out of the test program there, and named where the Windows tests'
# figures are (tests/CMakeLists.txt). Called before talovex_layer().
function(talovex_test_not_on_windows file reason)
  set_property(GLOBAL APPEND PROPERTY TALOVEX_NOT_ON_WINDOWS "${CMAKE_CURRENT_SOURCE_DIR}/${file}|${reason}")
endfunction()

# Sets `portable` (the layer is built) and `linkable` (so are all the layers
# under it) in the caller, and records the layer in the lists the configure
# step reports. The layers come bottom up, so those below are known.
function(talovex_layer_portability name depends)
  set(portable ON)
  set(linkable ON)
  if(TALOVEX_PORTABLE_ONLY)
    get_property(linkable_layers GLOBAL PROPERTY TALOVEX_LINKABLE_LAYERS)
    if(NOT name IN_LIST TALOVEX_PORTABLE_LAYERS)
      set(portable OFF)
      set_property(GLOBAL APPEND PROPERTY TALOVEX_UNPORTED_LAYERS ${name})
    endif()
    set(linkable ${portable})
    foreach(below ${depends})
      if(NOT below IN_LIST linkable_layers)
        set(linkable OFF)
      endif()
    endforeach()
    if(linkable)
      set_property(GLOBAL APPEND PROPERTY TALOVEX_LINKABLE_LAYERS ${name})
    endif()
  endif()
  set(portable ${portable} PARENT_SCOPE)
  set(linkable ${linkable} PARENT_SCOPE)
endfunction()

# A text file of the layer (a style sheet, a script) put into its library as
# the std::string_view NAME, declared in the layer's HEADER:
#
#   talovex_embed_text(LAYER FILE NAME HEADER)
#
# The file stays one of its own, for its own tools to open; it is made again
# when it changes.
function(talovex_embed_text layer file name header)
  set(input ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${file}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DNAME=${name} -DHEADER=${header}
            -P ${CMAKE_SOURCE_DIR}/cmake/embed_text.cmake
    DEPENDS ${input} ${CMAKE_SOURCE_DIR}/cmake/embed_text.cmake
    COMMENT "Embedding ${file}")
  target_sources(talovex_${layer} PRIVATE ${output})
endfunction()

# What TALOVEX_PORTABLE_ONLY left out, for the configure step's one line
# (nothing when every layer and its tests are ported; the test files that
# cannot apply on Windows are named by tests/CMakeLists.txt, in
# windows-left-out.txt).
function(talovex_report_unported)
  get_property(unported GLOBAL PROPERTY TALOVEX_UNPORTED_LAYERS)
  get_property(untested GLOBAL PROPERTY TALOVEX_UNTESTED_LAYERS)
  get_property(linkable_layers GLOBAL PROPERTY TALOVEX_LINKABLE_LAYERS)
  set(parts)
  if(NOT app IN_LIST linkable_layers)
    list(APPEND parts talovex)
  endif()
  if(NOT TALOVEX_BUILD_PREVIEW OR NOT preview IN_LIST linkable_layers)
    list(APPEND parts "talovex-preview and the tools")
  endif()
  if(unported)
    list(JOIN unported " " unported)
    list(APPEND parts "the layers ${unported}")
  endif()
  if(TALOVEX_BUILD_TESTS AND untested)
    list(JOIN untested " " untested)
    list(APPEND parts "the tests of ${untested}")
  endif()
  if(NOT parts)
    return()
  endif()
  list(JOIN parts ", " part)
  set(reason "TALOVEX_PORTABLE_ONLY is on")
  if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    set(reason "not yet ported to Windows")
  endif()
  talovex_leave_out_because("${part}" "${reason}")
endfunction()
