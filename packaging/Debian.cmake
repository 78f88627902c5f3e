# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by CPack's DEB generator from the same install
# rules as `cmake --install`, into /usr:
#   cpack -G DEB --config build/CPackConfig.cmake    ->  varno-dravo_<version>_<arch>.deb
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varno-dravo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${DRAVO_MAINTAINER}")
# The install rules see the package's prefix (/usr) as theirs, so what
# they write at install time (the systemd unit's ExecStart) names /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "driver for the VARNO DRAVO stepper focuser controller")
# The long description; CPack indents its lines as the control file wants
# and puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The driver for the VARNO DRAVO stepper focuser controller (the plain
model and the Dravo2 with its five stored positions) on a USB serial
port. It shows the hand box window for moving the focuser by hand, keeps
position and temperature on screen, follows the temperature probe, and
serves camera, planetarium and observatory programs over ASCOM Alpaca
(HTTP/JSON with UDP discovery) and, as indi_varno_dravo, over INDI.

A simulated controller on a pseudo-terminal (varno-dravo-sim, or
varno-dravo --simulate) lets you try everything without hardware.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
# The libraries' packages, found by dpkg-shlibdeps from the programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "indi-bin")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
