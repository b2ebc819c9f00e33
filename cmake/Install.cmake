# The installed tool: the programs, their manual pages, the screen files a
# BBS starts from and the demo board, all under share/talovex/.
#   share/talovex/          TALOVEX.ANS, MENUS.ANS, MENU1.ANS to MENU4.ANS
#   share/talovex/demo/     TALOVEX.CFG, the six screen files and bbs/: a board
#                           to copy and run talovex /r in
include(GNUInstallDirs)

set(TALOVEX_SCREEN_FILES TALOVEX.ANS MENUS.ANS MENU1.ANS MENU2.ANS MENU3.ANS MENU4.ANS)
list(TRANSFORM TALOVEX_SCREEN_FILES PREPEND ${PROJECT_SOURCE_DIR}/demo/)
set(TALOVEX_DATA_DIR ${CMAKE_INSTALL_DATADIR}/talovex)

install(TARGETS talovex)
install(FILES man/talovex.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES man/talovex.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
if(TARGET talovex-preview)
  install(TARGETS talovex-preview)
  install(FILES man/talovex-preview.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES ${TALOVEX_SCREEN_FILES} DESTINATION ${TALOVEX_DATA_DIR})
install(FILES ${TALOVEX_SCREEN_FILES} demo/TALOVEX.CFG DESTINATION ${TALOVEX_DATA_DIR}/demo)
install(DIRECTORY demo/bbs/NWORK DESTINATION ${TALOVEX_DATA_DIR}/demo/bbs FILES_MATCHING PATTERN "*.MNU")
install(DIRECTORY demo/bbs/MWORK DESTINATION ${TALOVEX_DATA_DIR}/demo/bbs FILES_MATCHING PATTERN "*.DAT")
# The display files are written there; what a run in the source tree left
# there stays behind.
install(DIRECTORY DESTINATION ${TALOVEX_DATA_DIR}/demo/bbs/DISPLAY)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
