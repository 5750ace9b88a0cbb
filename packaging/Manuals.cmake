# The manual pages, in English and in Brazilian Portuguese, and the AppStream
# metainfo that software centres read. The pages in man/ carry the project's
# version (@PROJECT_VERSION@); each is filled in, gzipped at build time and
# installed under share/man: the game in section 6, the family's tools in 1.
set(KIRANO_MANUALS quadrim.6 kirano-keys.1 kirano-say.1 kirano-demo.1)
set(KIRANO_MANUAL_LANGUAGES en pt_BR)
find_program(KIRANO_GZIP gzip REQUIRED)

set(kirano_manual_pages "")
set(kirano_manual_archives "")
foreach(language IN LISTS KIRANO_MANUAL_LANGUAGES)
  if(language STREQUAL en)
    set(folder man)
    set(destination share/man)
  else()
    set(folder man/${language})
    set(destination share/man/${language})
  endif()
  foreach(page IN LISTS KIRANO_MANUALS)
    string(REGEX MATCH "[0-9]+$" section ${page})
    set(filled ${CMAKE_BINARY_DIR}/${folder}/${page})
    configure_file(${CMAKE_SOURCE_DIR}/${folder}/${page} ${filled} @ONLY)
    # -n leaves the name and time out of the archive, so a build is repeatable.
    add_custom_command(
      OUTPUT ${filled}.gz
      COMMAND ${KIRANO_GZIP} -9 -n -k -f ${filled}
      DEPENDS ${filled}
      COMMENT "Compressing ${folder}/${page}"
      VERBATIM)
    install(FILES ${filled}.gz DESTINATION ${destination}/man${section})
    list(APPEND kirano_manual_pages ${filled})
    list(APPEND kirano_manual_archives ${filled}.gz)
  endforeach()
endforeach()
add_custom_target(manuals ALL DEPENDS ${kirano_manual_archives})

# Installed under the component's id, as AppStream asks.
set(KIRANO_METAINFO ${CMAKE_SOURCE_DIR}/packaging/quadrim.metainfo.xml)
file(STRINGS ${KIRANO_METAINFO} kirano_metainfo_id REGEX "<id>")
string(REGEX REPLACE ".*<id>(.+)</id>.*" "\\1" kirano_metainfo_id "${kirano_metainfo_id}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KIRANO_METAINFO})
install(FILES ${KIRANO_METAINFO} DESTINATION share/metainfo RENAME ${kirano_metainfo_id}.metainfo.xml)

if(BUILD_TESTING)
  # What lintian runs on a manual page, and groff's own warnings.
  add_test(NAME manuals.pages_render COMMAND bash ${CMAKE_SOURCE_DIR}/man/check_pages.sh
                                             ${kirano_manual_pages})
  # The software centre's check, with no look-up of the links on the network.
  add_test(NAME manuals.metainfo_validates
           COMMAND appstreamcli validate --pedantic --no-net --explain ${KIRANO_METAINFO})
  kirano_test_bounds(manuals.pages_render manuals.metainfo_validates SECONDS 60)
endif()
