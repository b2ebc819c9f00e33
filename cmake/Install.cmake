# The installed tool: the programs, their manual pages, the screen files a
# BBS starts from and the demo board, all under share/talovex/.
#   share/talovex/          TALOVEX.ANS, MENUS.ANS, MENU1.ANS, ... (a template a style)
#   share/talovex/demo/     TALOVEX.CFG and bbs/: a board to copy, with the
#                           screen files beside it, and run talovex /r in
# The screen files are there once: the demo board uses the same six.
include(GNUInstallDirs)

# The title screen, the style picture, and a template for each style as the
# art tool writes them (MENU1.ANS, MENU2.ANS, ...), however many styles there are.
file(GLOB TALOVEX_TEMPLATES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/demo/MENU[1-9].ANS)
set(TALOVEX_SCREEN_FILES ${PROJECT_SOURCE_DIR}/demo/TALOVEX.ANS ${PROJECT_SOURCE_DIR}/demo/MENUS.ANS ${TALOVEX_TEMPLATES})
set(TALOVEX_DATA_DIR ${CMAKE_INSTALL_DATADIR}/talovex)

# A TALOVEX_PORTABLE_ONLY build may have no program yet.
if(NOT TARGET talovex)
  return()
endif()
install(TARGETS talovex)
install(FILES man/talovex.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The file formats' page, talovex(5).
if(EXISTS ${PROJECT_SOURCE_DIR}/man/talovex.5)
  install(FILES man/talovex.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
endif()
if(TARGET talovex-preview)
  install(TARGETS talovex-preview)
  install(FILES man/talovex-preview.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES ${TALOVEX_SCREEN_FILES} DESTINATION ${TALOVEX_DATA_DIR})
install(FILES demo/TALOVEX.CFG DESTINATION ${TALOVEX_DATA_DIR}/demo)
install(DIRECTORY demo/bbs/NWORK DESTINATION ${TALOVEX_DATA_DIR}/demo/bbs FILES_MATCHING PATTERN "*.MNU")
install(DIRECTORY demo/bbs/MWORK DESTINATION ${TALOVEX_DATA_DIR}/demo/bbs FILES_MATCHING PATTERN "*.DAT")
# The display files are written there; what a run in the source tree left
# there stays behind.
install(DIRECTORY DESTINATION ${TALOVEX_DATA_DIR}/demo/bbs/DISPLAY)
# The sysop's guide; the README is for those who build from the source.
install(FILES docs/USING.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
