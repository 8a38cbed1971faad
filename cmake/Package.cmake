# The Debian package of the program (bash scripts/package.sh). dpkg-shlibdeps finds the shared
# libraries' packages; the packages the program loads at run time without linking them are named
# here: Qt's platform plugins (a window at all), its SVG support (the icon) and, recommended,
# Qt's own translations (its dialogs in the user's language). TurboJPEG (the lossless turns of
# JPEG files) is named too: the linker keeps it only in a program that calls it, and the package
# needs it whichever program that is.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarvenko)
set(CPACK_PACKAGE_VENDOR "Zarvenko Tavlimo")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "JPEG picture viewer")
set(CPACK_PACKAGE_DESCRIPTION "Zarvenko Tavlimo shows JPEG photographs, bitmaps, icons and metafiles.
It lists the mounted file systems, folders and picture files, shows the chosen picture
at once, decodes JPEG pictures at a scale of 1:1 to 1:8, in colour or grayscale, and
prints the shown picture on one page. Its thumbnailer gives file managers thumbnails
of EMF and WMF metafiles.")
set(CPACK_PACKAGE_CONTACT "Zarvenko Tavlimo maintainers <maintainers@zarvenko.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, libturbojpeg0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
