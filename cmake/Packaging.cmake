# The program's version reaches the code through one source file.
set_source_files_properties(${PROJECT_SOURCE_DIR}/platform/Version.cpp PROPERTIES
  COMPILE_DEFINITIONS "TESSARUNE_VERSION=\"${PROJECT_VERSION}\"")

# A fuzzing build makes only the fuzz targets.
if(TESSARUNE_FUZZ)
  return()
endif()

include(GNUInstallDirs)

# The icon: one drawing by the project's own program, as SVG and as PNG at three sizes.
set(TESSARUNE_ICON_SIZES 48 128 256)
add_executable(make-icon tools/MakeIcon.cpp)
target_link_libraries(make-icon PRIVATE Qt6::Gui)
set(iconDir ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(iconFiles ${iconDir}/tessarune.svg)
foreach(size IN LISTS TESSARUNE_ICON_SIZES)
  list(APPEND iconFiles ${iconDir}/tessarune-${size}.png)
endforeach()
add_custom_command(OUTPUT ${iconFiles}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${iconDir}
  COMMAND make-icon ${iconDir}
  DEPENDS make-icon
  COMMENT "Drawing the icon")
add_custom_target(tessarune-icons ALL DEPENDS ${iconFiles})

# Manual pages, with the version filled in.
foreach(page tessarune.1 tessarune-cli.1)
  configure_file(packaging/man/${page}.in ${CMAKE_CURRENT_BINARY_DIR}/man/${page} @ONLY)
endforeach()

# The AppStream metadata software centres read; its release names the version of project()
# and this date, which changes with it.
set(TESSARUNE_RELEASE_DATE 2026-12-15)
set(TESSARUNE_APPSTREAM_ID org.tessarune.tessarune)
configure_file(packaging/tessarune.metainfo.xml
  ${CMAKE_CURRENT_BINARY_DIR}/metainfo/${TESSARUNE_APPSTREAM_ID}.metainfo.xml @ONLY)

# The installed tree. The programs find share/tessarune relative to their own folder, so
# the data must stay at ../share/tessarune from bin/.
install(TARGETS tessarune tessarune-cli RUNTIME DESTINATION bin)
install(FILES data/MSG.dll DESTINATION share/tessarune)
install(FILES packaging/tessarune.desktop DESTINATION share/applications)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/metainfo/${TESSARUNE_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo)
# The set files' own type, so file managers offer the program for them (the desktop entry's
# MimeType names it). The package manager's trigger rebuilds the MIME database; a prefix of
# the user's needs "update-mime-database PREFIX/share/mime" once.
install(FILES packaging/tessarune-mime.xml DESTINATION share/mime/packages RENAME tessarune.xml)
# bash-completion loads a command's completion from this folder by the command's name.
install(FILES data/completion/tessarune-cli.bash DESTINATION share/bash-completion/completions
        RENAME tessarune-cli)
foreach(size IN LISTS TESSARUNE_ICON_SIZES)
  install(FILES ${iconDir}/tessarune-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME tessarune.png)
endforeach()
install(FILES ${iconDir}/tessarune.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/tessarune.1 ${CMAKE_CURRENT_BINARY_DIR}/man/tessarune-cli.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package: "cpack -G DEB" in the build folder makes tessarune_VERSION_ARCH.deb.
# Library dependencies come from dpkg-shlibdeps; the fonts the program draws with, and Qt's
# platform plug-ins (loaded at run time, so no library names them), are added by name.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessarune)
set(CPACK_PACKAGE_VENDOR "Tessarune")
set(CPACK_PACKAGE_CONTACT "Tessarune developers <tessarune@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn pictures into Japanese character art")
set(CPACK_PACKAGE_DESCRIPTION
  "Tessarune turns a picture (BMP or JPEG) into character art made of full-width Japanese characters, chosen by ink density and by the way their ink leans. It edits and builds the character table by measuring glyphs, trims and saves art text files, and exports art as a JPEG, PNG or PDF picture or prints it. The window's language is Japanese; tessarune-cli offers the same engine on the command line.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho, qt6-qpa-plugins")
# Qt's own dialogs in Japanese, and WebP and TIFF pictures; without them the dialogs are in
# English and those pictures are refused with a message, and everything else works.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-image-formats-plugins")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)

if(TESSARUNE_TESTS)
  # Installs into a temporary prefix and checks the tree: desktop entry, manual pages (every
  # command and option of the help texts documented), icon sizes, the moved prefix's lookup.
  add_test(NAME install_tree
    COMMAND ${PROJECT_SOURCE_DIR}/tests/install/install_tree_test.sh ${CMAKE_CURRENT_BINARY_DIR} ${PROJECT_VERSION})
  set_tests_properties(install_tree PROPERTIES TIMEOUT 300)
  # Builds the .deb, installs it with apt, uses it as an ordinary user and removes it again
  # (needs root; skipped with the reason otherwise). Only a plain build is packaged: the
  # sanitizers' run-time libraries are no part of a package users install.
  if(NOT TESSARUNE_SANITIZE)
    add_test(NAME debian_package
      COMMAND ${PROJECT_SOURCE_DIR}/tests/install/debian_package_test.sh ${CMAKE_CURRENT_BINARY_DIR} ${PROJECT_VERSION})
    set_tests_properties(debian_package PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE SKIP_RETURN_CODE 77)
  endif()
endif()
