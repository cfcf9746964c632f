# What `cmake --install` puts where (GNUInstallDirs, so DESTDIR and CMAKE_INSTALL_PREFIX hold):
# the program, its assets, the desktop entry, the icons, the AppStream metainfo and the manual.
set(SKYVOLT_APP_ID com.skyvoltgames.skyvolt)
set(SKYVOLT_DESKTOP_DIR "${CMAKE_SOURCE_DIR}/platform/desktop")

install(TARGETS skyvolt RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${SKYVOLT_ASSETS}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/skyvolt/assets")
install(FILES "${SKYVOLT_DESKTOP_DIR}/${SKYVOLT_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/platform/icons/hicolor"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")

configure_file("${SKYVOLT_DESKTOP_DIR}/${SKYVOLT_APP_ID}.metainfo.xml.in"
               "${CMAKE_BINARY_DIR}/${SKYVOLT_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/${SKYVOLT_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

configure_file("${SKYVOLT_DESKTOP_DIR}/skyvolt.6.in" "${CMAKE_BINARY_DIR}/skyvolt.6" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/skyvolt.6" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
