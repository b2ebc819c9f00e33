# One folder of src/ is one layer: the static library talovex_NAME, made of
# the folder's .cpp files but its tests, fuzzers and programs (*_test.cpp,
# *_fuzzer.cpp, *_main.cpp).
#
#   talovex_layer(NAME [DEPENDS layer...] [LIBRARIES library...] [PROGRAMS file...])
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
# When the tests are built (TALOVEX_BUILD_TESTS) the folder's *_test.cpp
# files are the test program talovex_NAME_tests, linked to this layer alone
# (and the test support).
function(talovex_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "DEPENDS;LIBRARIES;PROGRAMS")
  set(include_root ${CMAKE_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${include_root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${name} SYMBOLIC)

  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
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
  else()
    # Programs only (the tools): the layer carries their include directory and links.
    add_library(talovex_${name} INTERFACE)
    target_include_directories(talovex_${name} INTERFACE ${include_root})
    target_link_libraries(talovex_${name} INTERFACE ${layers} ${LAYER_LIBRARIES})
  endif()

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(TALOVEX_BUILD_TESTS AND tests)
    add_executable(talovex_${name}_tests ${tests})
    target_link_libraries(talovex_${name}_tests PRIVATE talovex_${name} talovex_test_support GTest::gtest_main
                                                        talovex_build_flags)
    gtest_discover_tests(talovex_${name}_tests DISCOVERY_TIMEOUT 60)
  endif()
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
