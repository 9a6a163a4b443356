# Where `cmake --install` puts the client (GNU layout), and how the installed programs find their
# parts: relative to the executable's folder, so the installed tree can be moved as a whole.
include(GNUInstallDirs)

# The desktop's id of the client: the names of the .desktop file, the icon and the AppStream file.
set(NEWSCLIENT_APP_ID "org.newsclient.newsclient")

# The client's own shared libraries and plugins are private to it.
set(NEWSCLIENT_INSTALL_LIBDIR "${CMAKE_INSTALL_LIBDIR}/newsclient")
set(NEWSCLIENT_INSTALL_PLUGINDIR "${NEWSCLIENT_INSTALL_LIBDIR}/plugins")
set(NEWSCLIENT_INSTALL_PORTAL_DATADIR "${CMAKE_INSTALL_DATADIR}/newsclient/portal")

file(RELATIVE_PATH NEWSCLIENT_BIN_TO_LIBDIR "/${CMAKE_INSTALL_BINDIR}" "/${NEWSCLIENT_INSTALL_LIBDIR}")
file(RELATIVE_PATH NEWSCLIENT_BIN_TO_PLUGINDIR "/${CMAKE_INSTALL_BINDIR}" "/${NEWSCLIENT_INSTALL_PLUGINDIR}")
file(RELATIVE_PATH NEWSCLIENT_BIN_TO_PORTAL_DATADIR "/${CMAKE_INSTALL_BINDIR}"
     "/${NEWSCLIENT_INSTALL_PORTAL_DATADIR}")
