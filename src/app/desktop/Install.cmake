# Desktop integration: a menu entry, an icon and a MIME type for .fr3 templates, so that a
# file manager opens them in Orlinde. The MIME and desktop databases are refreshed when the
# tools are there (not for staged installs into DESTDIR), under the prefix of the install
# itself, so that `cmake --install --prefix` refreshes the databases it wrote to.
include(GNUInstallDirs)
set(_desktop ${CMAKE_CURRENT_LIST_DIR})
install(FILES ${_desktop}/orlinde.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_desktop}/orlinde-fr3.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${_desktop}/orlinde.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# What software centres show.
install(FILES ${_desktop}/orlinde.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(CODE "
  if(NOT DEFINED ENV{DESTDIR} OR \"\$ENV{DESTDIR}\" STREQUAL \"\")
    find_program(_umd update-mime-database)
    if(_umd)
      execute_process(COMMAND \${_umd} \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/mime\")
    endif()
    find_program(_udd update-desktop-database)
    if(_udd)
      execute_process(COMMAND \${_udd} \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
    endif()
  endif()
")
