# `cmake --install build [--prefix DIR]`: the client with its libraries and plugins, the stand-in
# portal as newsclient-portal with its sample data, and the desktop integration (menu entry, icon,
# AppStream metadata). Included after every target is defined.

# Every MODULE library the build makes is a plugin of the client.
function(newsclient_collect_plugins dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(found "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "MODULE_LIBRARY")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    newsclient_collect_plugins(${subdir} sub_found)
    list(APPEND found ${sub_found})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
newsclient_collect_plugins(${CMAKE_SOURCE_DIR} NEWSCLIENT_PLUGINS)

set_target_properties(newsclient PROPERTIES INSTALL_RPATH "$ORIGIN/${NEWSCLIENT_BIN_TO_LIBDIR}")
set_target_properties(platform news PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS newsclient RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS platform news LIBRARY DESTINATION ${NEWSCLIENT_INSTALL_LIBDIR})
foreach(plugin IN LISTS NEWSCLIENT_PLUGINS)
  # A plugin may link the client's libraries, which sit two folders up.
  set_target_properties(${plugin} PROPERTIES INSTALL_RPATH "$ORIGIN/..")
  install(TARGETS ${plugin} LIBRARY DESTINATION ${NEWSCLIENT_INSTALL_PLUGINDIR})
endforeach()

install(PROGRAMS $<TARGET_FILE:portal> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME newsclient-portal)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/tools/portal/data/ DESTINATION ${NEWSCLIENT_INSTALL_PORTAL_DATADIR})

set(desktop_dir ${CMAKE_SOURCE_DIR}/resources/desktop)
configure_file(${desktop_dir}/newsclient.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/desktop/${NEWSCLIENT_APP_ID}.metainfo.xml @ONLY)
configure_file(${desktop_dir}/newsclient.desktop.in ${CMAKE_BINARY_DIR}/desktop/${NEWSCLIENT_APP_ID}.desktop
               @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${NEWSCLIENT_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${NEWSCLIENT_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/resources/app/newsclient.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${NEWSCLIENT_APP_ID}.svg)
