# Installing on Linux, and the Debian package: the two programs, their man pages (made by help2man
# from --help), a desktop entry, an icon, AppStream metadata, the example benches and the
# machine-readable copyright.
include(GNUInstallDirs)

set(PELLAM_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
# The desktop and AppStream id: a placeholder domain until the project has one of its own.
set(PELLAM_APP_ID org.example.pellam)
set(PELLAM_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/pellam)

install(TARGETS pellam-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(PELLAM_MANUALS pellam-cli)
if(TARGET pellam)
    install(TARGETS pellam RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    list(APPEND PELLAM_MANUALS pellam)
    install(FILES ${PELLAM_PACKAGING_DIR}/${PELLAM_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PELLAM_PACKAGING_DIR}/pellam.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES ${PELLAM_PACKAGING_DIR}/${PELLAM_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${PROJECT_SOURCE_DIR}/docs/screenshot.png DESTINATION ${PELLAM_DOC_DIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/examples/bench-spi.ini ${PROJECT_SOURCE_DIR}/examples/bench-3wire.ini
        DESTINATION ${PELLAM_DOC_DIR}/examples)
install(FILES ${PELLAM_PACKAGING_DIR}/copyright DESTINATION ${PELLAM_DOC_DIR})

# Debian wants a changelog in every package's doc folder, compressed like the man pages.
find_program(GZIP gzip REQUIRED)
set(PELLAM_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${PELLAM_CHANGELOG}
                   COMMAND ${GZIP} -9n -c ${PELLAM_PACKAGING_DIR}/changelog > ${PELLAM_CHANGELOG}
                   DEPENDS ${PELLAM_PACKAGING_DIR}/changelog VERBATIM)
add_custom_target(pellam_changelog ALL DEPENDS ${PELLAM_CHANGELOG})
install(FILES ${PELLAM_CHANGELOG} DESTINATION ${PELLAM_DOC_DIR})

# Man pages come from the programs' own --help, so they cannot drift from it.
find_program(HELP2MAN help2man)
if(NOT HELP2MAN)
    message(WARNING "help2man not found (Debian: help2man): no man pages are built or installed")
else()
    foreach(program IN LISTS PELLAM_MANUALS)
        set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1)
        add_custom_command(
            OUTPUT ${page}.gz
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
            COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1
                    --version-string=${PROJECT_VERSION}
                    --include=${PELLAM_PACKAGING_DIR}/${program}.h2m
                    --output=${page} $<TARGET_FILE:${program}>
            COMMAND ${GZIP} -9nf ${page}
            DEPENDS ${program} ${PELLAM_PACKAGING_DIR}/${program}.h2m VERBATIM)
        add_custom_target(${program}_man ALL DEPENDS ${page}.gz)
        install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endforeach()
endif()

set(CPACK_PACKAGE_NAME pellam)
set(CPACK_PACKAGE_VENDOR "Pellam USB developers")
set(CPACK_PACKAGE_CONTACT "Pellam USB developers <pellam@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programmer for small serial EEPROMs")
set(CPACK_PACKAGE_DESCRIPTION "\
Pellam USB reads, writes, verifies and edits small serial EEPROMs
(25Cxxx and M95xxx SPI parts, BR90xx and AK64xx 3-wire parts) on TOLV
BRASK-10 and BRASK-20 programmer boxes: a Qt window with a hex editor,
and pellam-cli for scripts and production. Without the maker's driver
a simulated bench stands in.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# The package installs where the programs were configured to live, so the installed program
# knows itself (its settings go to the user's folder).
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-cjk)  # the window's captions are Japanese
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
