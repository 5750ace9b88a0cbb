# The installation's default settings, Kirano.ini. Installed under /usr (a
# distribution's package, CPack's included, or `cmake --install` with that
# prefix) they are the site's settings: /etc/quadrim/Kirano.ini, which dpkg
# keeps as a conffile, and the data root holds a link to it, so the programs
# read it where they read it in every other installation. Under any other
# prefix (/usr/local, a home folder) the file stays in the data root, as in the
# build tree. The choice is made at install time, when the prefix is final.
# file(INSTALL) puts DESTDIR in front of its destination by itself; the link
# is made by hand, so it is named with DESTDIR.
set(KIRANO_SITE_SETTINGS_DIR /etc/quadrim)
set(KIRANO_LINTIAN_OVERRIDES ${CMAKE_SOURCE_DIR}/packaging/quadrim.lintian-overrides)
install(CODE "
  set(kirano_settings \"${KIRANO_DATA_ROOT}/Kirano.ini\")
  set(kirano_root \"\${CMAKE_INSTALL_PREFIX}/share/karumi\")
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    file(INSTALL \"\${kirano_settings}\" DESTINATION \"${KIRANO_SITE_SETTINGS_DIR}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${kirano_root}\")
    message(STATUS \"Installing: \$ENV{DESTDIR}\${kirano_root}/Kirano.ini -> ${KIRANO_SITE_SETTINGS_DIR}/Kirano.ini\")
    file(CREATE_LINK \"${KIRANO_SITE_SETTINGS_DIR}/Kirano.ini\" \"\$ENV{DESTDIR}\${kirano_root}/Kirano.ini\" SYMBOLIC)
    # What lintian is told to let pass, each with its reason beside it.
    file(INSTALL \"${KIRANO_LINTIAN_OVERRIDES}\" DESTINATION /usr/share/lintian/overrides RENAME quadrim)
  else()
    file(INSTALL \"\${kirano_settings}\" DESTINATION \"\${kirano_root}\")
  endif()
")
