# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian package of the program (bash scripts/package.sh). dpkg-shlibdeps finds the shared
# libraries' packages (libheif, libavif, libjxl, libtiff, Exiv2, Qt SVG among them); the packages
# the program loads at run time without linking them are named here: Qt's platform plugins (a
# window at all), its SVG support (the icon), Qt's image plugins (WebP, TIFF, TGA, Apple icons,
# WBMP) and, recommended, Qt's own translations (its dialogs in the user's language). TurboJPEG (the
# lossless turns of JPEG files) is named too: the linker keeps it only in a program that calls
# it, and the package needs it whichever program that is. Debian 12's libheif (1.15) has its
# decoders built in (libde265, dav1d, aom, which it depends on itself): there are no plugin
# packages to name.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarvenko)
set(CPACK_PACKAGE_VENDOR "Zarvenko Tavlimo")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture viewer for photographs and the common picture formats")
set(CPACK_PACKAGE_DESCRIPTION "Zarvenko Tavlimo shows JPEG photographs and PNG, GIF, WebP, TIFF, SVG,
HEIC, AVIF, JPEG XL, TGA, ICNS and WBMP pictures, bitmaps, icons and metafiles.
It lists the mounted file systems, folders and picture files, shows the chosen picture
at once, decodes JPEG pictures at a scale of 1:1 to 1:8, in colour or grayscale, plays
animations, steps through the pages of a document and prints the shown picture on one
page. Its thumbnailer gives file managers thumbnails of EMF and WMF metafiles and of
HEIF, AVIF and JPEG XL pictures.")
set(CPACK_PACKAGE_CONTACT "Zarvenko Tavlimo maintainers <maintainers@zarvenko.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, qt6-image-formats-plugins, libturbojpeg0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
