# Installation into the usual places (cmake --install BUILD [--prefix DIR]) and a
# Debian package of the same tree (cpack -G DEB in the build folder).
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

set(CPACK_PACKAGE_NAME kallistor)
set(CPACK_PACKAGE_VENDOR "Kallistor developers")
set(CPACK_PACKAGE_CONTACT "Kallistor developers <kallistor@users.noreply.github.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://github.com/kallistor/kallistor)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator for a three-phase 230 V / 400 V network")
set(CPACK_PACKAGE_DESCRIPTION
    "Kallistor solves a three-phase 230 V / 400 V, 50 Hz network: three sources,
a line of three or four conductors, ideal or with impedances, and two loads in
star or delta, entered as impedances, series R and L, capacitances or a
symmetric motor. Beside the circuit diagram it shows every current, voltage
and power of both loads, the line and the sources, and the potentials of all
nodes; the window and its manual (F1) speak German and English.
kallistor-calc runs the same calculation without a window, from JSON, for
scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# dpkg-shlibdeps adds the libraries the programs link (Qt among them); the rest are
# what the window loads at run time: the Qt platform plugins (libqt6gui6 only
# recommends them) and Liberation Sans and Mono, which stand in for its Arial and
# Courier New.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(KALLISTOR_BUILD_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, qt6-qpa-plugins, qt6-translations-l10n")
endif()
include(CPack)
