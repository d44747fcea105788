# The Debian package of what `cmake --install` installs, made by
# `cpack -G DEB` in a build folder (scripts/package.sh does it).
#
# It needs no maintainer scripts: dpkg's file triggers of the desktop
# database, the icon cache and the MIME database (desktop-file-utils,
# hicolor-icon-theme, shared-mime-info) register the entry, the icons and
# the MIME type when the files arrive and forget them when they go.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glimmerdeck)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Glimmerdeck developers")
set(CPACK_PACKAGE_CONTACT "${GD_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debug information stays in the build folder; the package gets stripped binaries.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${GD_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${GD_SITE_BASE}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "animated desktop wallpaper player
Glimmerdeck plays an animated scene as the wallpaper of an X11 desktop: a
slideshow of pictures with a slowly panning camera, streams of sprites (rain,
birds, fish, sparkles, fog, lightning), small 3D objects, full-screen shader
effects and looping sound. It draws the desktop folder's icons over the scene,
shows it on every monitor, pauses under fullscreen windows and while the
screen is locked, and is set up from a tray icon and a settings dialog in
English, German and French.
.
Scene documents (.kvr) open in a preview window; the glimmerdeck command also
renders scenes to pictures, composes them from JSON and makes players that
carry them.")
# The libraries the program links, found by dpkg-shlibdeps, and what it
# loads while it runs: Qt's X11 platform plugin for its windows, and EGL
# for drawing where GLX cannot (render, and windows GLX cannot serve).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libegl1")
# Sound tracks play through GStreamer; without its plugins the player is
# silent. The settings dialog's web pages open through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, xdg-utils")
# Control files with the permissions Debian policy asks for.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
