# Fails when a file of a core folder includes something of the window layer: a path under app/,
# a header of the Qt Widgets or PrintSupport modules by class name (<QPushButton>) or by module
# path (<QtWidgets/QPushButton>, <QtPrintSupport>). Each offending include is printed
# after the name of its file.
#
# cmake -DSOURCE_DIR=<checkout> -DCORE_DIRS=platform,table,... \
#       -DWINDOW_HEADER_DIRS=<.../QtWidgets>,<.../QtPrintSupport> -P CheckCoreIncludes.cmake

foreach(var SOURCE_DIR CORE_DIRS WINDOW_HEADER_DIRS)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "CheckCoreIncludes.cmake: ${var} is not given")
  endif()
endforeach()
string(REPLACE "," ";" coreDirs "${CORE_DIRS}")
string(REPLACE "," ";" windowHeaderDirs "${WINDOW_HEADER_DIRS}")

# The class headers of the window modules, by the names their folders hold.
set(windowHeaders)
foreach(dir IN LISTS windowHeaderDirs)
  file(GLOB names RELATIVE ${dir} ${dir}/Q*)
  list(APPEND windowHeaders ${names})
endforeach()
if(NOT windowHeaders)
  message(FATAL_ERROR "CheckCoreIncludes.cmake: no header found in ${WINDOW_HEADER_DIRS}")
endif()

set(violations)
set(checked 0)
foreach(dir IN LISTS coreDirs)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${dir}/*.h ${SOURCE_DIR}/${dir}/*.cpp)
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
        continue()
      endif()
      set(target "${CMAKE_MATCH_1}")
      set(bad FALSE)
      if(target MATCHES "^app/" OR target MATCHES "^Qt(Widgets|PrintSupport)(/|$)")
        set(bad TRUE)
      elseif(NOT target MATCHES "/")
        list(FIND windowHeaders "${target}" found)
        if(found GREATER -1)
          set(bad TRUE)
        endif()
      endif()
      if(bad)
        list(APPEND violations "${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "CheckCoreIncludes.cmake: no file found in ${CORE_DIRS} under ${SOURCE_DIR}")
endif()
if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "The core includes the window layer:\n  ${text}")
endif()
message(STATUS "${checked} core files include nothing of the window layer")
