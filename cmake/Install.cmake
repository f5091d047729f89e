# Installing the game: `cmake --install build --prefix P` lays out a relocatable game,
#   P/bin/serpent                         the executable, which finds the rest relative to itself
#   P/lib/serpent/*.so                    its own shared libraries (rpath $ORIGIN/../lib/serpent)
#   P/share/serpent/                      the assets
#   P/share/applications/serpent.desktop  the menu entry
#   P/share/icons/hicolor/256x256/apps/serpent.png
# and `cpack --config build/CPackConfig.cmake` (or `cmake --build build --target package`)
# makes a .deb of the same tree under /usr.
include(GNUInstallDirs)

set(SERPENT_LIB_DIR lib/serpent)
# Moved anywhere, the installed tree still finds its libraries: each path is relative to the
# file that needs it.
set(SERPENT_INSTALL_RPATH "$ORIGIN/../${SERPENT_LIB_DIR}" "$ORIGIN")

set(serpent_installed serpent)
foreach(m engine_math engine_core engine_data engine_render engine_physics engine_animation engine_ui
          engine_platform engine_input engine_audio engine_fracture game_core game_track game_audio game_play)
  if(TARGET ${m})
    list(APPEND serpent_installed ${m})
  endif()
endforeach()
set_target_properties(${serpent_installed} PROPERTIES INSTALL_RPATH "${SERPENT_INSTALL_RPATH}")

install(TARGETS serpent RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
list(REMOVE_ITEM serpent_installed serpent)
install(TARGETS ${serpent_installed} LIBRARY DESTINATION ${SERPENT_LIB_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/serpent)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/serpent.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/serpent.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

set(CPACK_PACKAGE_NAME serpent)
set(CPACK_PACKAGE_VENDOR "Serpent")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "One-button 3D physics arcade game: a snake of hinged segments on a curved track")
set(CPACK_PACKAGE_CONTACT "Serpent developers <serpent@localhost>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the binaries link come from dpkg-shlibdeps; the font and the GL driver are
# loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}")
include(CPack)
