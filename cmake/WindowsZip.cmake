# The zip a Windows sysop downloads, in a Windows build:
#   cmake --build build-windows --target windows-zip
# writes build-windows/talovex-VERSION-windows-x64.zip (scripts/windows-zip,
# which names in one line a program not linked yet and makes the zip
# without it). The test WindowsZip.Contents makes it in a temporary folder
# and holds it to packaging/windows/zip-contents.txt; it runs on the
# machine that builds, and starts only the unpacked talovex.exe under Wine.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
  return()
endif()

set(zip_programs)
set(zip_environment)
if(TARGET talovex)
  list(APPEND zip_programs talovex)
  list(APPEND zip_environment TALOVEX_EXE=$<TARGET_FILE:talovex>)
endif()
if(TARGET talovex-preview)
  list(APPEND zip_programs talovex-preview)
  list(APPEND zip_environment TALOVEX_PREVIEW_EXE=$<TARGET_FILE:talovex-preview>)
endif()
set(zip_command ${CMAKE_COMMAND} -E env ${zip_environment} ${PROJECT_SOURCE_DIR}/scripts/windows-zip ${CMAKE_BINARY_DIR})

add_custom_target(windows-zip COMMAND ${zip_command} USES_TERMINAL VERBATIM)
if(zip_programs)
  add_dependencies(windows-zip ${zip_programs})
endif()

if(TALOVEX_BUILD_TESTS)
  set(zip_test_needs)
  foreach(tool_package zip:zip unzip:unzip zipinfo:unzip xmllint:libxml2-utils groff:groff-base)
    string(REPLACE ":" ";" tool_package ${tool_package})
    list(GET tool_package 0 tool)
    list(GET tool_package 1 package)
    find_program(TALOVEX_${tool}_PROGRAM ${tool})
    talovex_need(zip_test_needs TALOVEX_${tool}_PROGRAM ${package})
  endforeach()
  list(REMOVE_DUPLICATES zip_test_needs)
  if(zip_test_needs)
    talovex_leave_out("the zip's test" "${zip_test_needs}")
  else()
    # The demo in the unpacked zip is run under the emulator, and only in
    # the Wine prefix scripts/windows-tests gives the run (WINEPREFIX).
    set(zip_test_environment ${zip_environment})
    if(TALOVEX_WINE)
      list(APPEND zip_test_environment TALOVEX_WINE=${TALOVEX_WINE})
    endif()
    add_test(NAME WindowsZip.Contents COMMAND ${CMAKE_COMMAND} -E env ${zip_test_environment}
                                              ${PROJECT_SOURCE_DIR}/packaging/windows/zip-test ${CMAKE_BINARY_DIR})
  endif()
endif()
