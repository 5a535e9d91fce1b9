# Where the program and its files go, laid out as a Linux desktop expects:
# the executable in bin/, its pictures in share/plinthway-uploader/, a desktop
# entry in share/applications/ and its icon in the hicolor theme. The build
# tree is laid out the same way (build/bin, build/share/...), so the program
# finds its pictures from its own place in both, and `cmake --install` and the
# Debian package (cpack) copy what the build made.
#
# "plinthway-uploader" names the data folder, the desktop entry, the icon and
# the package alike: Debian package names are lower case, and the desktop finds
# an entry's icon and a program's data by such a name.
set(PLINTHWAY_INSTALL_NAME plinthway-uploader)
set(PLINTHWAY_PICTURES_DESTINATION share/${PLINTHWAY_INSTALL_NAME})
set(PLINTHWAY_ICON_SIZES 16 24 32 48 64 128 256)

# The program looks for its pictures relative to the folder that holds it.
file(RELATIVE_PATH PLINTHWAY_PICTURES_FROM_BIN /prefix/bin /prefix/${PLINTHWAY_PICTURES_DESTINATION})
target_compile_definitions(framework PRIVATE PLINTHWAY_PICTURES_FROM_BIN="${PLINTHWAY_PICTURES_FROM_BIN}")

# The project pictures, copied where the program looks in the build tree.
file(GLOB PLINTHWAY_PICTURES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*.png)
set(PLINTHWAY_BUILD_PICTURES ${CMAKE_BINARY_DIR}/${PLINTHWAY_PICTURES_DESTINATION})
add_custom_target(plinthway_resources ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PLINTHWAY_BUILD_PICTURES}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PLINTHWAY_PICTURES} ${PLINTHWAY_BUILD_PICTURES}/
  DEPENDS ${PLINTHWAY_PICTURES}
  VERBATIM)
if(NOT PLINTHWAY_PICTURES)
  set_target_properties(plinthway_resources PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()

# The icon, drawn from the logo at each of the theme's sizes when the logo changes.
set(PLINTHWAY_ICON_SANITIZER_OPTIONS)
if(PLINTHWAY_SANITIZE)
  set(PLINTHWAY_ICON_SANITIZER_OPTIONS ${PROJECT_SOURCE_DIR}/tests/support/SanitizerOptions.cpp)
endif()
add_executable(plinthway-draw-icons ${PROJECT_SOURCE_DIR}/desktop/draw-icons.cpp ${PLINTHWAY_ICON_SANITIZER_OPTIONS})
target_link_libraries(plinthway-draw-icons PRIVATE Qt6::Gui)
set_target_properties(plinthway-draw-icons PROPERTIES AUTOMOC OFF)
target_compile_options(plinthway-draw-icons PRIVATE ${PLINTHWAY_WARNINGS})
set(PLINTHWAY_LOGO ${PROJECT_SOURCE_DIR}/resources/PlinthwayLogo.png)
set(PLINTHWAY_BUILD_ICONS ${CMAKE_BINARY_DIR}/share/icons)
set(PLINTHWAY_ICON_FILES)
foreach(size IN LISTS PLINTHWAY_ICON_SIZES)
  list(APPEND PLINTHWAY_ICON_FILES ${PLINTHWAY_BUILD_ICONS}/hicolor/${size}x${size}/apps/${PLINTHWAY_INSTALL_NAME}.png)
endforeach()
add_custom_command(OUTPUT ${PLINTHWAY_ICON_FILES}
  COMMAND plinthway-draw-icons ${PLINTHWAY_LOGO} ${PLINTHWAY_BUILD_ICONS} ${PLINTHWAY_INSTALL_NAME} ${PLINTHWAY_ICON_SIZES}
  DEPENDS plinthway-draw-icons ${PLINTHWAY_LOGO}
  COMMENT "Drawing the icon from the logo"
  VERBATIM)
add_custom_target(plinthway_icons ALL DEPENDS ${PLINTHWAY_ICON_FILES})

install(TARGETS PlinthwayUploader RUNTIME DESTINATION bin)
install(FILES ${PLINTHWAY_PICTURES} DESTINATION ${PLINTHWAY_PICTURES_DESTINATION})
install(DIRECTORY ${PLINTHWAY_BUILD_ICONS}/hicolor DESTINATION share/icons)
# The desktop entry names the installed program by its path, which only the
# install knows (its --prefix, or the package's /usr).
install(CODE "
  set(PLINTHWAY_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/desktop/plinthway-uploader.desktop.in\")
  set(PLINTHWAY_DESKTOP_ENTRY \"${PLINTHWAY_INSTALL_NAME}.desktop\")
  set(PLINTHWAY_ICON_NAME \"${PLINTHWAY_INSTALL_NAME}\")
  set(PLINTHWAY_PROGRAM \"bin/$<TARGET_FILE_NAME:PlinthwayUploader>\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/PlinthwayDesktopEntry.cmake)

# The Debian package: `cpack` in a build tree makes it. Its dependencies are
# the packages of the libraries the program links (dpkg-shlibdeps reads them
# off the executable), and what no linker sees: a font for the windows'
# text and the system's certificates, which every TLS connection checks.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PLINTHWAY_INSTALL_NAME})
set(CPACK_PACKAGE_VENDOR "Venmarch")
set(CPACK_PACKAGE_CONTACT "Venmarch")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Uploads photographs to a Venmarch Plinthway gallery account")
set(CPACK_PACKAGE_DESCRIPTION
  "Sends JPEG and TIFF files from the local disk into an account on the Venmarch Plinthway gallery service, three images at a time per job, with progress, retries and a queue of unfinished uploads that is offered for resumption after the next login.")
# The package's install runs with its own prefix under a staging DESTDIR, so
# that the desktop entry names /usr/bin and not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.venmarch.com")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, ca-certificates")
include(CPack)
