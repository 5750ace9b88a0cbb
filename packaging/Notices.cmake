# The notices that travel with the programs and the voices' data: the
# machine-readable copyright file and the changelog in share/doc/quadrim, and
# a copy of the copyright file in the data root, as share/karumi/COPYRIGHT,
# which `install(DIRECTORY ${KIRANO_DATA_ROOT})` carries with the data.
set(KIRANO_COPYRIGHT ${CMAKE_SOURCE_DIR}/debian/copyright)
configure_file(${KIRANO_COPYRIGHT} ${KIRANO_DATA_ROOT}/COPYRIGHT COPYONLY)
install(FILES ${KIRANO_COPYRIGHT} DESTINATION share/doc/quadrim)

# The changelog, compressed at build time as Debian wants it: gzip -9, and -n
# so that no name or time stamp goes in and every build gives the same bytes.
# The version is native (no Debian revision), so its name is changelog.gz.
find_program(KIRANO_GZIP gzip REQUIRED)
set(KIRANO_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${KIRANO_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/debian/changelog ${CMAKE_BINARY_DIR}/packaging/changelog
  COMMAND ${KIRANO_GZIP} -9nf ${CMAKE_BINARY_DIR}/packaging/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/debian/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(quadrim_changelog ALL DEPENDS ${KIRANO_CHANGELOG_GZ})
install(FILES ${KIRANO_CHANGELOG_GZ} DESTINATION share/doc/quadrim)
