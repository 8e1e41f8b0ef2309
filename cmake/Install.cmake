# Installation with the GNU directories and a Debian package by CPack.
#   cmake --install build [--prefix /usr]     (DESTDIR= for a staging root)
#   cd build && cpack -G DEB
include(GNUInstallDirs)

install(TARGETS korvelle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The data the program ships: help topics and the example function, found
# by the program in <prefix>/share/korvelle when the working directory has
# none.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Help ${PROJECT_SOURCE_DIR}/WaveForm
        DESTINATION ${CMAKE_INSTALL_DATADIR}/korvelle)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/korvelle.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/io.korvelle.Korvelle.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/korvelle.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(_size 48 256)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/korvelle-${_size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
          RENAME korvelle.png)
endforeach()

set(CPACK_PACKAGE_NAME korvelle)
set(CPACK_PACKAGE_VENDOR "Korvelle developers")
set(CPACK_PACKAGE_CONTACT "Korvelle developers <dev@korvelle.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sound card measuring workbench")
set(CPACK_PACKAGE_DESCRIPTION
    "Oscilloscope, spectrum analyser, two-channel generator, frequency counter,\n voltmeter, phase meter, THD and THD+N and impedance meter on a PC sound card.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The dependencies come from the shared libraries the program links (Qt 6,
# PortAudio, ALSA, the sound-file reader), as dpkg-shlibdeps finds them; Qt's
# window-system plug-ins come with the Qt libraries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A sound server's ALSA plug-in lets the program reach desktop sound.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libasound2-plugins")
include(CPack)
