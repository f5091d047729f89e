# The installed game: `cmake --install` into a temporary prefix, the prefix moved elsewhere (the
# tree must not depend on where it was installed), then a headless level played from it with no
# hint where the assets are. Run by CTest as: cmake -DBUILD_DIR=<build> -P InstallTest.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../support/ScratchRoot.cmake)
serpent_scratch_root(root install BUILD_DIR)
set(first "${root}/first")
set(moved "${root}/moved")

function(finish ok why)
  file(REMOVE_RECURSE "${root}")
  if(NOT ok)
    message(FATAL_ERROR "${why}")
  endif()
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${first}"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  finish(FALSE "cmake --install failed: ${err}")
endif()
foreach(f bin/serpent share/serpent/project.json share/applications/serpent.desktop
          share/icons/hicolor/256x256/apps/serpent.png lib/serpent/libgame_play.so)
  if(NOT EXISTS "${first}/${f}")
    finish(FALSE "the install has no ${f}")
  endif()
endforeach()
file(RENAME "${first}" "${moved}")

execute_process(COMMAND env -u SERPENT_ASSETS -u LD_LIBRARY_PATH "${moved}/bin/serpent" --headless --level 1
                        --autoplay --play-levels 1 --seconds 60 --save-dir "${root}/save" --report "${root}/r.json"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  finish(FALSE "the installed game exited with ${rc}: ${out} ${err}")
endif()
if(NOT out MATCHES "Level 1 Location01: win")
  finish(FALSE "the installed game did not win level 1: ${out}")
endif()
file(READ "${root}/r.json" report)
string(JSON assets GET "${report}" assets)
if(NOT assets STREQUAL "${moved}/bin/../share/serpent" AND NOT assets STREQUAL "${moved}/share/serpent")
  finish(FALSE "the installed game played from ${assets}, not from its own share/serpent")
endif()
execute_process(COMMAND ldd "${moved}/bin/serpent" OUTPUT_VARIABLE libs)
string(REGEX MATCHALL "libgame_play.so => [^ ]+" where "${libs}")
if(NOT where MATCHES "${moved}")
  finish(FALSE "the installed game loads its libraries from elsewhere: ${where}")
endif()
finish(TRUE "")
