# What `cmake --install` puts under its prefix (and DESTDIR), in the layout of the Debian package,
# which is made from exactly this: the bundles where Debian's own plug-in packages put theirs
# (lib/vst3, lib/lv2: not the multiarch library folder), the Standalone as bin/thudlantern with a
# desktop entry, its icon and a manual page, and the licence and notices. Nothing here depends on
# who configured the tree: `make install-user` installs for the user who runs it.
include(GNUInstallDirs)
set(THUDLANTERN_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/thudlantern")

# The release scripts read the product's identity from the tree they package.
configure_file("${CMAKE_CURRENT_LIST_DIR}/release.env.in" "${CMAKE_BINARY_DIR}/release.env" @ONLY)

if(WIN32)
  # The Windows bundle is handed out as the installer and the archive (scripts/release).
  return()
endif()

install(DIRECTORY "${THUDLANTERN_VST3_BUNDLE}/" DESTINATION lib/vst3/Thudlantern.vst3 USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${THUDLANTERN_LV2_BUNDLE}/" DESTINATION lib/lv2/Thudlantern.lv2 USE_SOURCE_PERMISSIONS)
install(PROGRAMS "$<TARGET_FILE:Thudlantern_Standalone>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME thudlantern)

install(FILES "${CMAKE_CURRENT_LIST_DIR}/linux/thudlantern.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${CMAKE_SOURCE_DIR}/Assets/thudlantern_icon.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME thudlantern.svg)
install(FILES "${CMAKE_SOURCE_DIR}/Assets/thudlantern_icon_256.png" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps"
        RENAME thudlantern.png)

# The manual page, compressed as Debian wants it (without a time stamp, so the package is the
# same from the same sources).
set(man_page "${CMAKE_BINARY_DIR}/packaging/thudlantern.1")
configure_file("${CMAKE_CURRENT_LIST_DIR}/linux/thudlantern.1.in" "${man_page}" @ONLY)
find_program(THUDLANTERN_GZIP gzip REQUIRED)
add_custom_command(OUTPUT "${man_page}.gz"
  COMMAND "${THUDLANTERN_GZIP}" -9n -c "${man_page}" > "${man_page}.gz"
  DEPENDS "${man_page}" VERBATIM)
add_custom_target(thudlantern_man_page ALL DEPENDS "${man_page}.gz")
install(FILES "${man_page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

install(FILES "${CMAKE_SOURCE_DIR}/LICENSE" "${CMAKE_SOURCE_DIR}/THIRD-PARTY-NOTICES" "${CMAKE_SOURCE_DIR}/CHANGELOG.md"
        DESTINATION "${THUDLANTERN_DOC_DIR}")
