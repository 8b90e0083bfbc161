# What `cmake --install` puts in place, and the Debian package made of the same by
# `cpack -G DEB`: the program, its two manual pages, and as documentation the README, the
# Debian copyright file and the examples (the example point systems, a crontab line, a systemd
# service and timer).
include(GNUInstallDirs)

install(TARGETS garvelin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages are installed compressed, as Debian keeps them.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(GARVELIN_MANUAL_PAGES garvelin.1 garvelin.cfg.5)
set(GARVELIN_COMPRESSED_PAGES)
foreach(page ${GARVELIN_MANUAL_PAGES})
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/doc/${page} > ${compressed}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/${page}
    VERBATIM)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  list(APPEND GARVELIN_COMPRESSED_PAGES ${compressed})
endforeach()
add_custom_target(manpages ALL DEPENDS ${GARVELIN_COMPRESSED_PAGES})

install(FILES README.md doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_PACKAGE_NAME garvelin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Garvelin developers")
set(CPACK_PACKAGE_CONTACT "Garvelin developers <garvelin@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tick file processor for a FidoNet point system")
# The long description; CPack puts the summary above it as the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Garvelin runs after the mailer has received mail: it reads the tick files
(*.TIC) of the pending and inbound directories, files each arrived file into
its area's directory, keeps the areas' all-files lists, separates dupes and
bad ticks, and announces what arrived to the sysop as stored netmail or in a
mail packet. It can also turn FILE_ID listings into tick files.")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libarchive is loaded only when an archive is read, so the libraries that the program links to
# do not name it: its package (Debian names it after the soname's number) is named here.
string(REGEX REPLACE "^libarchive\\.so\\." "libarchive" libarchive_package
       ${GARVELIN_LIBARCHIVE_SONAME})
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${libarchive_package})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
