# The system-wide installation and the Debian package made from it (scripts/package.sh, or
# `cpack` in the build folder): nimbrel_<version>_amd64.deb.
#
# Install components:
#   system  the plug-ins in <prefix>/lib/vst3 and <prefix>/lib/lv2, `nimbrel` and the Standalone
#           (`nimbrel-standalone`) in <prefix>/bin with their manual pages, the desktop entry, the
#           icon, and the copyright and changelog in the documentation folder;
#   manual  the manual, installed by its own rules into the documentation folder.
# The package holds exactly these two, under /usr. The `plugins` component (NimbrelPlugin.cmake)
# installs into the user's home folder for the demo and never enters the package.

set(NIMBREL_PACKAGE_NAME nimbrel)
set(NIMBREL_PACKAGE_MAINTAINER "${NIMBREL_COMPANY_NAME} <${NIMBREL_CONTACT_EMAIL}>"
    CACHE STRING "Maintainer named in the Debian package")
set(NIMBREL_PACKAGE_FILES_DIR ${CMAKE_BINARY_DIR}/packaging)
set(NIMBREL_STANDALONE_COMMAND ${NIMBREL_PACKAGE_NAME}-standalone)

# The plug-ins: the bundles as the build lays them out (Linux hosts look for these names).
install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:NIMBREL_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS COMPONENT system)
install(DIRECTORY "$<TARGET_FILE_DIR:NIMBREL_LV2>"
        DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS COMPONENT system)

# The programs. The Standalone gets a lower-case name of its own beside `nimbrel`.
install(TARGETS nimbrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT system)
install(PROGRAMS $<TARGET_FILE:NIMBREL_Standalone> DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME ${NIMBREL_STANDALONE_COMMAND} COMPONENT system)

# Desktop entry, and the icon: the editor's big knob, drawn by the artwork tool.
configure_file(${CMAKE_SOURCE_DIR}/packaging/nimbrel.desktop.in
               ${NIMBREL_PACKAGE_FILES_DIR}/${NIMBREL_PACKAGE_NAME}.desktop @ONLY)
install(FILES ${NIMBREL_PACKAGE_FILES_DIR}/${NIMBREL_PACKAGE_NAME}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT system)

set(icon_size 256)
set(icon_file ${NIMBREL_PACKAGE_FILES_DIR}/${NIMBREL_PACKAGE_NAME}.png)
add_custom_command(
    OUTPUT ${icon_file}
    COMMAND nimbrel_artwork --icon ${icon_file} --icon-size ${icon_size}
    DEPENDS nimbrel_artwork
    COMMENT "Drawing the application icon"
    VERBATIM)
install(FILES ${icon_file}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${icon_size}x${icon_size}/apps COMPONENT system)

# Copyright in Debian's machine-readable format, with the embedded font's licence as fetched.
file(READ ${NIMBREL_FONT_DIR}/source_sans_pro.LICENSE.md font_licence)
string(REGEX REPLACE "[ \t\r]+\n" "\n" font_licence "${font_licence}")
string(STRIP "${font_licence}" font_licence)
string(REGEX REPLACE "\n\n" "\n.\n" font_licence "${font_licence}")
string(REGEX REPLACE "\n\n" "\n.\n" font_licence "${font_licence}")
string(REPLACE "\n" "\n " NIMBREL_FONT_LICENCE " ${font_licence}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${NIMBREL_PACKAGE_FILES_DIR}/copyright @ONLY)

# file.gz beside the file, compressed without a time stamp as Debian policy asks.
function(nimbrel_gzip_for_debian file)
    add_custom_command(OUTPUT ${file}.gz COMMAND gzip -9 -n -f -k ${file} DEPENDS ${file} VERBATIM)
endfunction()

# The changelog in Debian's format.
set(changelog ${NIMBREL_PACKAGE_FILES_DIR}/changelog)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${changelog} @ONLY)
nimbrel_gzip_for_debian(${changelog})
install(FILES ${NIMBREL_PACKAGE_FILES_DIR}/copyright ${changelog}.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT system)

# Manual pages: the renderer's made from its own --help, the Standalone's written by hand.
find_program(NIMBREL_HELP2MAN help2man REQUIRED)
set(man_pages ${NIMBREL_PACKAGE_FILES_DIR}/nimbrel.1 ${NIMBREL_PACKAGE_FILES_DIR}/${NIMBREL_STANDALONE_COMMAND}.1)
add_custom_command(
    OUTPUT ${NIMBREL_PACKAGE_FILES_DIR}/nimbrel.1
    COMMAND ${NIMBREL_HELP2MAN} --no-info --version-string=${NIMBREL_VERSION}
            "--name=the ${NIMBREL_PRODUCT_NAME} plate reverb from the terminal"
            --output=${NIMBREL_PACKAGE_FILES_DIR}/nimbrel.1 $<TARGET_FILE:nimbrel>
    DEPENDS nimbrel
    VERBATIM)
configure_file(${CMAKE_SOURCE_DIR}/packaging/nimbrel-standalone.1.in
               ${NIMBREL_PACKAGE_FILES_DIR}/${NIMBREL_STANDALONE_COMMAND}.1 @ONLY)
foreach(page IN LISTS man_pages)
    nimbrel_gzip_for_debian(${page})
endforeach()
list(TRANSFORM man_pages APPEND .gz OUTPUT_VARIABLE compressed_man_pages)
install(FILES ${compressed_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT system)

add_custom_target(nimbrel_package_files ALL DEPENDS ${icon_file} ${changelog}.gz ${compressed_man_pages})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${NIMBREL_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${NIMBREL_VERSION})
set(CPACK_PACKAGE_VENDOR "${NIMBREL_COMPANY_NAME}")
set(CPACK_PACKAGE_CONTACT "${NIMBREL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL system manual)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME ${NIMBREL_PACKAGE_NAME})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${NIMBREL_WEBSITE_URL}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plate reverb plug-in (VST3, LV2), standalone application and renderer")
set(CPACK_PACKAGE_DESCRIPTION "\
NIMBREL is a plate reverb: the sound of a large, suspended steel plate, made by
zero-latency convolution with plate responses synthesised from a physical model
of the plate. Controls: power, bass cut, ten damper settings (decay times from
470 ms to 6.5 s), pre-delay and mix.
.
This package contains the VST3 and LV2 plug-ins, the standalone application
(ALSA or JACK) and `nimbrel`, a command-line renderer for audio files.")
# Libraries the programs link are found by dpkg-shlibdeps. JUCE opens the X11 libraries with
# dlopen, so those are named here; JACK is optional (the Standalone falls back to ALSA).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxrandr2, libxinerama1, libxcursor1, libxrender1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack-0.125, xdg-utils")
# Binaries are stripped in the staging folder, where every one of them is (see the script).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/NimbrelStripPackage.cmake)
set(CPACK_NIMBREL_STRIP "${CMAKE_STRIP}")
include(CPack)
