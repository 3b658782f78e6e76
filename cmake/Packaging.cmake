# Install layout and the Debian package (cpack -G DEB in the build folder).
#
# Everything goes into the standard places under the prefix, so a relocated prefix works:
# the program finds its assets at ../share/tallyfruit/assets beside its bin/ folder.

set(TALLYFRUIT_DIST ${PROJECT_SOURCE_DIR}/dist)

install(TARGETS tallyfruit RUNTIME DESTINATION bin)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION share/tallyfruit/assets
        PATTERN ".manifest.lock" EXCLUDE)
install(FILES ${TALLYFRUIT_DIST}/tallyfruit.desktop DESTINATION share/applications)
foreach(size 48 128 256 512)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/tallyfruit-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME tallyfruit.png)
endforeach()
install(FILES ${TALLYFRUIT_DIST}/copyright DESTINATION share/doc/tallyfruit)

set(CPACK_PACKAGE_NAME tallyfruit)
set(CPACK_PACKAGE_VENDOR "the Tallyfruit developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "maths game for children aged 3 to 7")
set(CPACK_PACKAGE_DESCRIPTION "\
Counting, the numbers before and after, addition and subtraction in eight levels.
A child taps one of three fruits on a tree, and a friendly voice reads every
question and number; the right fruit comes alive as a little character and walks
away. Progress is kept for each user in the XDG data folder.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CONTACT "Tallyfruit developers <tallyfruit@example.com>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies come from the libraries the program links (dpkg-shlibdeps), not from a list.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The share mail goes through xdg-email; the game plays without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
include(CPack)
