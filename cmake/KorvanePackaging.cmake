# Debian package: `cpack -G DEB` in the build directory.
# The program keeps its installation layout (bin/, lib/, EDS/, translations/, Config/) under
# /opt/korvane, because it finds its data beside its own bin/ folder. The desktop entry, file
# types, icons and the software-centre description must be where the desktop looks for them,
# so a script moves <prefix>/share into /usr/share before the package is built and adds
# /usr/bin links to the programs.

set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VENDOR "Zentrik Electronics Ltd")
set(CPACK_PACKAGE_CONTACT "Korvane support <support@korvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Commissioning tool for variable-speed motor drives")
set(CPACK_PACKAGE_DESCRIPTION
    "Korvane reads, edits, stores and writes back the parameters of variable-speed drives over\n"
    "Modbus RTU, Modbus/TCP and the Meshlane UDP protocol, shows their live state and runs them.\n"
    "It includes the korvane-cli command-line tool and the korvane-drivesim drive simulator.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://korvane.example/")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/korvane)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The linked libraries (Qt, libmodbus, the C++ runtime) come from dpkg-shlibdeps; what the
# program loads at run time without linking to it has to be named: the platform plug-ins
# and the SVG icon-engine and image-format plug-ins.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme, shared-mime-info, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "socat")

# The build tree keeps its debug information (RelWithDebInfo) for debugging and profiling; the
# programs and the library in the package are stripped of it, which makes them a fraction of
# the size.
set(CPACK_STRIP_FILES ON)

set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/KorvaneDebLayout.cmake)
set(CPACK_KORVANE_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})

include(CPack)
