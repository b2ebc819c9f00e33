# The real program, end to end, on a copy of the demo board: talovex /r with
# the clock that seeds its generator as the pins do (fixed_clock.cpp),
# standard input the null device, standard output a file. Every display file
# and the console stream must be the bytes tests/pins/automatic.txt holds.
# The demo's TALOVEX.CFG has CR LF line ends, as a DOS editor writes them: a
# run that read it as one line (the C runtime's text mode on Windows) builds
# nothing, and fails here.
#
# FOLDERS says where the BBS's folder is and how TALOVEX.CFG names it:
#   demo     the demo as it stands: "bbs", beside the program's own files
#   drive    under an emulator's drive C: folder, named "C:\BBS", with
#            TALOVEX.DRV mapping C: to that folder
#   native   (Windows, under Wine) on the Wine prefix's own drive C:, named
#            "C:\talovex-demo-run\bbs" with no drive setting: the letter is
#            the drive's
#
#   cmake -DPROGRAM=talovex_fixed_clock [-DEMULATOR=wine] [-DFOR_WINDOWS=ON] [-DFOLDERS=demo] -DSOURCE_DIR=... -DWORK_DIR=...
#
# FOR_WINDOWS says the program is Windows': an emulator alone (qemu-user for
# arm64) is no Windows.
#         -P demo_run.cmake
cmake_minimum_required(VERSION 3.25)

foreach(needed PROGRAM SOURCE_DIR WORK_DIR)
  if(NOT DEFINED ${needed})
    message(FATAL_ERROR "demo_run: -D${needed}= is missing")
  endif()
endforeach()

if(NOT DEFINED FOLDERS)
  set(FOLDERS demo)
endif()
set(board ${WORK_DIR}/board)
set(console ${WORK_DIR}/console)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${board})
file(COPY ${SOURCE_DIR}/demo/ DESTINATION ${board})
# What a run in the source tree left in DISPLAY is no part of the demo.
file(GLOB left ${board}/bbs/DISPLAY/*)
list(FILTER left EXCLUDE REGEX "/\\.keep$")
if(left)
  file(REMOVE_RECURSE ${left})
endif()

file(READ ${board}/TALOVEX.CFG config HEX)
if(NOT config MATCHES "0d0a")
  message(FATAL_ERROR "demo_run: demo/TALOVEX.CFG has no CR LF line ends, which this run is to read")
endif()

# A folder as the program for Windows takes it: under Wine the host's / is
# drive Z:.
function(windows_path path out)
  if(EMULATOR AND NOT CMAKE_HOST_WIN32)
    string(REPLACE "/" "\\" path "Z:${path}")
  else()
    file(TO_NATIVE_PATH "${path}" path)
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# TALOVEX.CFG with its first line, the BBS's folder, made `root`: its lines
# as they were, each ended by CR LF.
function(write_config root)
  file(STRINGS ${board}/TALOVEX.CFG lines)
  list(POP_FRONT lines)
  list(PREPEND lines "${root}")
  list(JOIN lines "\r\n" text)
  file(WRITE ${board}/TALOVEX.CFG "${text}\r\n")
endfunction()

set(bbs ${board}/bbs)
if(FOLDERS STREQUAL "drive")
  set(bbs ${WORK_DIR}/drive_c/BBS)
  file(MAKE_DIRECTORY ${WORK_DIR}/drive_c)
  file(RENAME ${board}/bbs ${bbs})
  set(drive_c ${WORK_DIR}/drive_c)
  if(FOR_WINDOWS)
    windows_path(${drive_c} drive_c)
  endif()
  file(WRITE ${board}/TALOVEX.DRV "; the emulator's drive C:\r\nC=${drive_c}\r\n")
  write_config("C:\\BBS")
elseif(FOLDERS STREQUAL "native")
  if(NOT DEFINED ENV{WINEPREFIX})
    message(FATAL_ERROR "demo_run: FOLDERS=native runs under Wine, on its prefix's drive C: (WINEPREFIX)")
  endif()
  set(native_root $ENV{WINEPREFIX}/drive_c/talovex-demo-run)
  set(bbs ${native_root}/bbs)
  file(REMOVE_RECURSE ${native_root})
  file(MAKE_DIRECTORY ${native_root})
  # Copied, not renamed: the prefix is often on another file system (a
  # tmpfs /tmp) than the build.
  file(COPY ${board}/bbs DESTINATION ${native_root})
  file(REMOVE_RECURSE ${board}/bbs)
  write_config("C:\\talovex-demo-run\\bbs")
elseif(NOT FOLDERS STREQUAL "demo")
  message(FATAL_ERROR "demo_run: FOLDERS=${FOLDERS} is none of demo, drive, native")
endif()

# The pins' run sees no drive settings.
foreach(variable C D E)
  unset(ENV{TALOVEX_DRIVE_${variable}})
endforeach()

if(WIN32 OR CMAKE_HOST_WIN32)
  set(null NUL)
else()
  set(null /dev/null)
endif()
execute_process(COMMAND ${EMULATOR} ${PROGRAM} /r
                WORKING_DIRECTORY ${board}
                INPUT_FILE ${null}
                OUTPUT_FILE ${console}
                ERROR_VARIABLE errors
                RESULT_VARIABLE exit_code)

set(failures)
if(NOT exit_code STREQUAL "0")
  list(APPEND failures "the run ended with ${exit_code}: ${errors}")
endif()

# "DISPLAY/MAIN10.ANS DIGEST SIZE" and "console DIGEST SIZE"; the screens
# are the in-memory run's alone.
file(STRINGS ${SOURCE_DIR}/tests/pins/automatic.txt pins REGEX "^(DISPLAY/|console )")
set(pinned_names)
foreach(pin ${pins})
  string(REPLACE " " ";" fields "${pin}")
  list(GET fields 0 name)
  list(GET fields 1 digest)
  list(GET fields 2 size)
  if(name STREQUAL "console")
    set(file ${console})
  else()
    set(file ${bbs}/${name})
    list(APPEND pinned_names ${name})
  endif()
  if(NOT EXISTS ${file})
    list(APPEND failures "${name} was not written")
    continue()
  endif()
  file(SIZE ${file} written_size)
  file(SHA256 ${file} written_digest)
  if(NOT written_digest STREQUAL digest OR NOT written_size STREQUAL size)
    list(APPEND failures "${name} differs from its pin: ${written_size} bytes, not ${size}")
  endif()
endforeach()
if(NOT pinned_names)
  list(APPEND failures "tests/pins/automatic.txt pins no display file")
endif()

file(GLOB written RELATIVE ${bbs} ${bbs}/DISPLAY/*)
list(REMOVE_ITEM written DISPLAY/.keep)
foreach(name ${written})
  if(NOT name IN_LIST pinned_names)
    list(APPEND failures "${name} was written, and has no pin")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
if(native_root)
  file(REMOVE_RECURSE ${native_root})
endif()
if(failures)
  list(JOIN failures "\n  " failures)
  message(FATAL_ERROR "demo_run: the run on the demo board is not as pinned:\n  ${failures}")
endif()
list(LENGTH pinned_names count)
message(STATUS "demo_run: ${count} display files and the console stream as pinned")
