# The Debian package: `cpack -G DEB` in the build folder. Installed under /usr,
# the programs (in /usr/games) find their data root beside them
# (/usr/games/../share/karumi), so the package needs no settings of its own.
# debian/ builds the same package from the source tree with dpkg-buildpackage.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quadrim)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Equipe Quadrim")
set(CPACK_PACKAGE_CONTACT "Equipe Quadrim <equipe@quadrim.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "talking Sudoku for blind and low-vision players (Brazilian Portuguese)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quadrim is a Sudoku played by ear: every cell, message, menu item and file\n name is spoken in Brazilian Portuguese, every command is a key, and a key\n silences speech at once. It speaks with recorded clips, its own unit voice,\n a Portuguese front end driving MBROLA's br4 voice, or Speech Dispatcher;\n low-vision players get large print and braille users a braille client.\n Also kirano-say, kirano-keys and kirano-demo.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The install runs with the prefix /usr itself (and DESTDIR the staging folder),
# so that packaging/SiteSettings.cmake puts the site's settings in /etc.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The programs go without their debugging symbols; the package is a tenth the size.
set(CPACK_STRIP_FILES ON)
# Its data are made with MBROLA's br4 voice, whose licence allows no commercial
# use: the package is non-free, as debian/control says.
set(CPACK_DEBIAN_PACKAGE_SECTION non-free/games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Shared libraries are found by dpkg-shlibdeps; the programs run beside them
# are named here. The br4 voice is the front end's; without it the game still
# speaks with its own voice.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mbrola, mbrola-br4, speech-dispatcher, espeak-ng-data")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "brltty")
include(CPack)
