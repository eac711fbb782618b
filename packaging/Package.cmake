# A Debian package of the installed tree: `cpack -G DEB` in the build folder.
# dpkg-shlibdeps finds what the runner, app.so and the index library link.
# What the program opens by name at run time it cannot see, so it is listed
# here: libmpv (app/playback/mpvlibrary.h), the Qt Quick modules the views
# import (app/qml/, and QtQuick.Dialogs for the file picker of
# app/library/folders.cpp), the X11 platform plugin and the SVG image plugin.
set(CPACK_PACKAGE_NAME vorlane)
set(CPACK_PACKAGE_VENDOR "The Vorlane developers")
set(CPACK_PACKAGE_CONTACT "The Vorlane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "media library and player for music, videos and pictures")
set(CPACK_PACKAGE_DESCRIPTION "Vorlane shows the music, pictures and videos of your user folders as
pages of cards (recently opened, albums, shows, films), plays audio and
video in an embedded libmpv player, shows timed lyrics and pictures in a
zoomable view.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${VORLANE_SITE_URL})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# None of the files in data/ links another (each is opened by full path),
# so dpkg-shlibdeps needs no private search folder.
set(vorlane_opened_at_run_time
  libmpv2
  qt6-qpa-plugins
  libqt6svg6
  qml6-module-qtquick
  qml6-module-qtquick-controls
  qml6-module-qtquick-templates
  qml6-module-qtquick-layouts
  qml6-module-qtquick-shapes
  qml6-module-qtquick-window
  qml6-module-qtquick-dialogs
  qml6-module-qt-labs-folderlistmodel
  qml6-module-qtqml
  qml6-module-qtqml-models
  qml6-module-qtqml-workerscript)
list(JOIN vorlane_opened_at_run_time ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Pictures in WebP and TIFF decode through Qt's extra image plugins.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-image-formats-plugins)

include(CPack)
