# `cmake --build build --target package` makes a Debian package of what
# `cmake --install` puts in place (Install.cmake): the program, its desktop
# entry, icon and help pages. The libraries the program links are found by
# dpkg-shlibdeps (dpkg-dev) and become its dependencies, so
# `apt install ./tuji_*.deb` pulls Qt, libcurl and the rest; what it loads
# at run time without linking is named below.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tuji)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "tuji")
set(CPACK_PACKAGE_CONTACT "tuji maintainers <maintainers@tuji.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "images for web sites: keyword collection, batch download, re-hosting, modification")
set(CPACK_PACKAGE_DESCRIPTION
    "Collects images from the web and prepares them for the user's own site: keyword\n\
collection from an image-search service, batch download of an address list,\n\
re-hosting the images of local HTML articles, and batch image modification\n\
(watermarks, scaling, format conversion, MD5 change). The four jobs also run\n\
from the command line without a display (tuji --help).")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # tuji_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_LICENSE "GPL-3.0-or-later")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plug-ins, not linked: the image formats (WebP, TIFF, ICO through
# Qt) and a CJK face for the window and the text watermarks.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-image-formats-plugins, fonts-wqy-microhei | fonts-noto-cjk | fonts-arphic-uming")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")

include(CPack)
