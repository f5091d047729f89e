# The game as its own process, headless, rendering a frame on the software GL driver for a
# screenshot: it ends with status 0 and writes the picture. Under the sanitizers this holds only
# while the driver stays loaded to the end (tests/support/KeepGlDriverLoaded.cpp): unloaded, its
# own small leaks are reported at exit with no library to name them, and the run fails.
# Run by CTest as: cmake -DSERPENT_EXE=<serpent> -P RenderedRunTest.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../support/ScratchRoot.cmake)
serpent_scratch_root(root rendered SERPENT_EXE)
file(MAKE_DIRECTORY "${root}/save")
execute_process(COMMAND "${SERPENT_EXE}" --headless --save-dir "${root}/save" --level 1 --frames 20
                        --screenshot "${root}/shot.png@0.1"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(shot FALSE)
if(EXISTS "${root}/shot.png")
  set(shot TRUE)
endif()
file(REMOVE_RECURSE "${root}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "serpent ended with ${rc}:\n${out}\n${err}")
endif()
if(NOT shot)
  message(FATAL_ERROR "no screenshot was written:\n${out}\n${err}")
endif()
