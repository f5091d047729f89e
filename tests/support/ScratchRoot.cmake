# For the test scripts run with cmake -P: serpent_scratch_root(VAR NAME [REQUIRED...]) stops the
# script when one of the REQUIRED variables (given with -D) is not set, else sets VAR to a new
# path $TMPDIR/serpent-NAME-<random> (/tmp without TMPDIR), which the script removes when done.
function(serpent_scratch_root var name)
  foreach(required ${ARGN})
    if(NOT ${required})
      message(FATAL_ERROR "${required} not set")
    endif()
  endforeach()
  string(RANDOM LENGTH 10 tag)
  set(base "$ENV{TMPDIR}")
  if(NOT base)
    set(base /tmp)
  endif()
  set(${var} "${base}/serpent-${name}-${tag}" PARENT_SCOPE)
endfunction()
