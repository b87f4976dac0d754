# The Debian package (scripts/package runs cpack): the programs in /usr/bin, the interface in
# /usr/share/quillmark/ui (where the app looks when no "ui" folder is beside it), the menu entry
# and icon, and the licence. dpkg-shlibdeps finds the shared libraries' packages; the list
# below adds what the programs use without linking it.

install(TARGETS quillmark-cli quillmark-cli-full RUNTIME DESTINATION bin)
if(QUILLMARK_BUILD_HOST)
  install(TARGETS quillmark RUNTIME DESTINATION bin)
endif()
if(QUILLMARK_BUILD_UI)
  install(DIRECTORY "${QUILLMARK_UI_DIST}/" DESTINATION share/quillmark/ui)
endif()
install(FILES packaging/app.quillmark.Quillmark.desktop DESTINATION share/applications)
install(FILES packaging/app.quillmark.Quillmark.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES packaging/copyright LICENSE DESTINATION share/doc/quillmark)
# Debian wants a changelog with every package; ours names the version it was built as.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(changelog "${CMAKE_BINARY_DIR}/packaging/changelog")
file(WRITE "${changelog}"
  "quillmark (${QUILLMARK_VERSION}) stable; urgency=medium\n\n  * Quillmark ${QUILLMARK_VERSION}.\n\n"
  " -- Quillmark maintainers <maintainers@quillmark.app>  ${changelog_date}\n")
execute_process(COMMAND gzip -9nf "${changelog}")
install(FILES "${changelog}.gz" DESTINATION share/doc/quillmark)

# scripts/package builds everything first; cpack must not start a build of its own (the test
# run packages the tree it has just built, while other tests use it).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmark)
set(CPACK_PACKAGE_VERSION "${QUILLMARK_VERSION}")
set(CPACK_PACKAGE_VENDOR "Quillmark")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "transcribe historical documents with AI vision models")
set(CPACK_PACKAGE_DESCRIPTION
  "Quillmark turns page images and scanned PDFs into text with the AI vision model\nof your choice, and indexes and searches folders of OCR'd PDFs with a query\nlanguage made for noisy OCR. It is a desktop application and quillmark-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quillmark maintainers <maintainers@quillmark.app>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quillmark.app")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Text recognition's English data, the PDF exports' Unicode font, the credential store, the
# web engine's helper process, and the privilege prompt updates install through.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "tesseract-ocr-eng, fonts-dejavu-core, gnome-keyring, libqt6webenginecore6-bin, pkexec")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
