# `cpack -G DEB` in a release build: a Debian package of the designer, orlinde-render and
# orlinde-scan with their desktop entry, MIME type, icon, AppStream metadata and man pages.
# Library dependencies come from the programs' shared libraries (dpkg-shlibdeps); Qt's
# plugins are loaded at run time, so the packages that hold the ones we use are named here.
include(GNUInstallDirs)

find_program(ORLINDE_GZIP gzip REQUIRED)
set(_man_pages orlinde-render.1 orlinde-scan.1)
set(_man_gz)
foreach(page IN LISTS _man_pages)
  set(gz ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${ORLINDE_GZIP} -9nc ${PROJECT_SOURCE_DIR}/doc/man/${page} > ${gz}
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/man/${page}
    VERBATIM)
  list(APPEND _man_gz ${gz})
endforeach()
add_custom_target(orlinde_man_pages ALL DEPENDS ${_man_gz})
install(FILES ${_man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orlinde)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "report designer and renderer for .fr3 report templates")
set(CPACK_PACKAGE_DESCRIPTION
    "Orlinde designs .fr3 report templates and renders them over SQLite, CSV or PostgreSQL data to PDF or PNG: the designer (orlinde), the headless renderer for scripts and batches (orlinde-render) and the template scanner (orlinde-scan).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orlinde developers <orlinde@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SQLite data, the designer's windows under X and Wayland, pictures in JPEG; fonts with real
# glyphs for headless renders.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, libqt6sql6-psql, qt6-wayland")
include(CPack)
