# The manual page, the package's documents and AppStream metadata, and the
# Debian package CPack makes of the install: `cpack -G DEB` in a release build.

# Compressed as Debian wants them: the most, and without a time stamp.
function(musicdisk_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9nc ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()

# The release date has one home, the changelog's newest entry, as dpkg reads
# it; the manual page and AppStream take it from there.
file(STRINGS ${CMAKE_SOURCE_DIR}/data/changelog changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT changelog_trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "data/changelog: no date in its newest entry's trailer line")
endif()
set(release_day ${CMAKE_MATCH_1})
set(release_year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} release_month)
math(EXPR release_month "${release_month} + 1")
if(release_month LESS 1)
  message(FATAL_ERROR "data/changelog: no month in its newest entry's date")
endif()
if(release_day LESS 10)
  set(release_day 0${release_day})
endif()
if(release_month LESS 10)
  set(release_month 0${release_month})
endif()
set(MUSICDISK_RELEASE_DATE ${release_year}-${release_month}-${release_day})
# The largest --scale has its home in the code; the manual page states it.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/platform/desktop_scale.h scale_line REGEX "desktopScaleMax = [0-9]+")
if(NOT scale_line MATCHES "desktopScaleMax = ([0-9]+)")
  message(FATAL_ERROR "src/platform/desktop_scale.h: no desktopScaleMax")
endif()
set(MUSICDISK_SCALE_MAX ${CMAKE_MATCH_1})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/data/changelog ${CMAKE_SOURCE_DIR}/src/platform/desktop_scale.h)

configure_file(${CMAKE_SOURCE_DIR}/data/musicdisk.1 ${CMAKE_BINARY_DIR}/musicdisk.1 @ONLY)
musicdisk_gzip(${CMAKE_BINARY_DIR}/musicdisk.1 ${CMAKE_BINARY_DIR}/musicdisk.1.gz)
musicdisk_gzip(${CMAKE_SOURCE_DIR}/data/changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_target(musicdisk_documents ALL DEPENDS ${CMAKE_BINARY_DIR}/musicdisk.1.gz ${CMAKE_BINARY_DIR}/changelog.gz)

set(MUSICDISK_APP_ID net.quorvel.musicdisk)
configure_file(${CMAKE_SOURCE_DIR}/data/musicdisk.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/${MUSICDISK_APP_ID}.metainfo.xml @ONLY)

install(FILES ${CMAKE_BINARY_DIR}/musicdisk.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright ${CMAKE_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_BINARY_DIR}/${MUSICDISK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

file(READ ${CMAKE_SOURCE_DIR}/data/changelog changelog_head LIMIT 80)
if(NOT changelog_head MATCHES "^musicdisk \\(${PROJECT_VERSION}\\)")
  message(WARNING "data/changelog does not begin with version ${PROJECT_VERSION}")
endif()

set(CPACK_PACKAGE_NAME musicdisk)
set(CPACK_PACKAGE_VENDOR "the musicdisk authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "music disk of chip tunes with a waving playlist and 3D effects")
set(CPACK_PACKAGE_CONTACT "the musicdisk authors <maintainers@users.noreply.c-seed-542335f8.example>")
# The desktop entry is written at install time from CMAKE_INSTALL_PREFIX: with
# DESTDIR that is /usr, not the folder the package is assembled in.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The synopsis is the summary above; CPack indents these lines and marks the
# empty one as a paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Brask & Wendrel Quorvel #1 is a music disk: one program that plays
tracker-module chip tunes (MOD, XM, S3M, IT and the older tracker formats
libopenmpt reads) in a frameless, skinned 640 x 480 window, with a waving
playlist, a long greetings scroller, a comment for every tune and six
real-time 3D effects that follow the music.

It comes with thirty tunes of its own and plays any collection of tunes
given on its command line, opened with it from a file manager or dropped on
its window: folders within folders, archives and playlists.
Without OpenGL it runs the same in 2D.")
# The libraries the program links, as dpkg-shlibdeps finds them, and the GL
# that SDL loads at run time, which no linked library's package brings in:
# without it a fresh machine falls back to 2D.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libglx-mesa0, libgl1-mesa-dri")
include(CPack)
