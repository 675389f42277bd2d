# Installation into the usual places (cmake --install BUILD [--prefix DIR]). The
# Debian package (debian/, built by dpkg-buildpackage) installs the same tree.
include(GNUInstallDirs)

# The desktop file, the metainfo and the icons are all named by this id.
set(KALLISTOR_APP_ID io.github.kallistor.Kallistor)
set(kallistor_data ${PROJECT_SOURCE_DIR}/data)

install(TARGETS kallistor-calc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${kallistor_data}/man/kallistor-calc.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The German pages, where man finds them under a German locale (man -L de).
install(FILES ${kallistor_data}/man/de/kallistor-calc.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The launcher, the software-centre entry and the icons describe the window, so
# they come with it.
if(KALLISTOR_BUILD_GUI)
  install(TARGETS kallistor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${kallistor_data}/man/kallistor.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${kallistor_data}/man/de/kallistor.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
  # The manual the window shows on F1, also to be read without it.
  install(FILES ${PROJECT_SOURCE_DIR}/docs/manual.de.md ${PROJECT_SOURCE_DIR}/docs/manual.en.md
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${kallistor_data}/${KALLISTOR_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${kallistor_data}/${KALLISTOR_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # hicolor/NxN/apps/<id>.png as rendered by tools/icons.sh, and the SVG they come from.
  install(DIRECTORY ${kallistor_data}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  install(FILES ${kallistor_data}/icons/kallistor.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${KALLISTOR_APP_ID}.svg)
endif()
