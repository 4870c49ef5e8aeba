# The layer check itself: small trees written into SCRATCH_DIR, each with one fault, must fail
# the check with its message, and the same tree without the fault must pass.
#
# cmake -DCHECK=<.../CheckCoreIncludes.cmake> -DSCRATCH_DIR=<empty folder of its own> -P CheckCoreIncludesFails.cmake

foreach(var CHECK SCRATCH_DIR)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "CheckCoreIncludesFails.cmake: ${var} is not given")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH_DIR})
file(WRITE ${SCRATCH_DIR}/widgets/QPushButton "")

# One tree per case: its files as NAME=TEXT pairs, and what the check must print ("" passes).
function(check_case name expected)
  set(root ${SCRATCH_DIR}/${name})
  file(WRITE ${root}/lower/Base.h "#pragma once\n")
  file(WRITE ${root}/upper/Top.h "#pragma once\n#include \"lower/Base.h\"\n")
  foreach(pair IN LISTS ARGN)
    string(FIND "${pair}" "=" at)
    string(SUBSTRING "${pair}" 0 ${at} file)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${pair}" ${at} -1 text)
    file(WRITE ${root}/${file} "${text}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -DCORE_DIRS=lower,upper
                          -DWINDOW_HEADER_DIRS=${SCRATCH_DIR}/widgets -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${name}: the check failed on a tree that keeps its layers:\n${out}")
    endif()
  elseif(result EQUAL 0)
    message(FATAL_ERROR "${name}: the check passed; it should have printed \"${expected}\"")
  else()
    string(FIND "${out}" "${expected}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "${name}: the check failed without \"${expected}\":\n${out}")
    endif()
  endif()
endfunction()

check_case(kept "" "upper/Top.cpp=#include \"upper/Top.h\"\n#include <QString>")
check_case(upward "lower/Base.cpp: #include \"upper/Top.h\"   (upper/ lies above lower/)"
           "lower/Base.cpp=#include \"upper/Top.h\"")
check_case(window_class "lower/Base.cpp: #include <QPushButton>" "lower/Base.cpp=#include <QPushButton>")
check_case(window_folder "upper/Top.cpp: #include \"app/Unit1.h\"" "upper/Top.cpp=#include \"app/Unit1.h\"")
check_case(circle "include each other in a circle: upper/A, upper/B"
           "upper/A.h=#pragma once" "upper/A.cpp=#include \"upper/B.h\""
           "upper/B.h=#pragma once" "upper/B.cpp=#include \"upper/A.h\"")
message(STATUS "The layer check finds a folder included from below, the window layer and a circle")
