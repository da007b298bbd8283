# The Debian package: `cpack -G DEB` in a build folder (scripts/package.sh
# builds the `default` preset and runs it). It holds the installation of
# cmake/Install.cmake below /usr, the mark that makes it the package's
# (VLK_PACKAGED), and the maintainer scripts of cmake/debian/.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Veltmark)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Veltmark shelf labels: label designer, printing and the portal's browser shell")
set(CPACK_PACKAGE_DESCRIPTION "Designs shelf labels and price tags from templates, fills them with product \
data from the maker's server, prints them and exports pictures for digital price displays. The browser shell \
JUX hosts the maker's web portal and opens veltmarkjux: links.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Veltmark packaging <packaging@veltmark.invalid>" CACHE STRING
    "The Maintainer field of the Debian package")
# Dependencies from the libraries the programs and components link; the
# program's own libraries in lib/veltmark belong to the package itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
# Its trigger brings the desktop's list of "veltmarkjux:" handlers up to date.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS desktop-file-utils)
set(CPACK_STRIP_FILES ON)
set(CPACK_CUSTOM_INSTALL_VARIABLES "VLK_PACKAGED=${CPACK_PACKAGE_NAME}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_LIST_DIR}/debian/postinst ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
