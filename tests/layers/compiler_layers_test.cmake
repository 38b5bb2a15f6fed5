# The compiler enforces the layer graph: preprocessed with a library's own
# include path, a source including a header of a layer that library may use
# compiles, and one including a header of any other layer fails as a missing
# file. Every header named is a real one, so a failure is the include path's
# doing, not a typo's.
#   cmake -DCXX=<compiler> -DSTANDARD=<-std=...> -DSOURCE_DIR=<project>
#         -DLIBRARIES=<built libraries> -DINCLUDE_PATHS=<dir of <library>.txt>
#         -DWORK=<dir> -P compiler_layers_test.cmake
cmake_minimum_required(VERSION 3.25)

# library|header|seen
set(cases
  "mp3mill_engine|engine/engine.h|YES"
  "mp3mill_engine|engine/batch_settings.h|YES"
  "mp3mill_engine|joblist/job.h|NO"
  "mp3mill_engine|platform/views.h|NO"
  "mp3mill_engine|app/app_delegate.h|NO"
  "mp3mill_engine|cli/options.h|NO"
  "mp3mill_joblist|joblist/job.h|YES"
  "mp3mill_joblist|engine/engine.h|YES"
  "mp3mill_joblist|app/app_delegate.h|NO"
  "mp3mill_joblist|cli/options.h|NO"
  "mp3mill_joblist|platform/views.h|NO"
  "mp3mill_platform|platform/views.h|YES"
  "mp3mill_platform|engine/batch_settings.h|YES"
  "mp3mill_platform|engine/engine.h|NO"
  "mp3mill_platform|joblist/job.h|NO"
  "mp3mill_platform|platform/qt/qt_view.h|NO"
  "mp3mill_app|app/app_delegate.h|YES"
  "mp3mill_app|joblist/job.h|YES"
  "mp3mill_app|engine/engine.h|YES"
  "mp3mill_app|platform/views.h|YES"
  "mp3mill_app|platform/qt/qt_view.h|NO"
  "mp3mill_app|desktop/shell.h|NO"
  "mp3mill_app|cli/options.h|NO"
  "mp3mill_app|QString|NO"
  "mp3mill_cli_core|cli/options.h|YES"
  "mp3mill_cli_core|joblist/job.h|YES"
  "mp3mill_cli_core|engine/engine.h|YES"
  "mp3mill_cli_core|app/app_delegate.h|NO"
  "mp3mill_cli_core|platform/views.h|NO"
  "mp3mill_cli_core|QString|NO"
  "mp3mill_qt|platform/qt/qt_view.h|YES"
  "mp3mill_qt|platform/views.h|YES"
  "mp3mill_qt|engine/batch_settings.h|YES"
  "mp3mill_qt|engine/engine.h|NO"
  "mp3mill_qt|app/app_delegate.h|NO"
  "mp3mill_qt|desktop/shell.h|NO"
  "mp3mill_desktop|desktop/shell.h|YES"
  "mp3mill_desktop|app/app_delegate.h|YES"
  "mp3mill_desktop|platform/qt/qt_view.h|YES"
  "mp3mill_desktop|engine/engine.h|YES"
  "mp3mill_desktop|cli/options.h|NO")
set(known mp3mill_engine mp3mill_joblist mp3mill_platform mp3mill_app mp3mill_cli_core mp3mill_qt mp3mill_desktop)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 library)
  list(GET case 1 header)
  list(GET case 2 seen)
  if(NOT library IN_LIST known)
    message(SEND_ERROR "${library}: not a library of the project")
    continue()
  endif()
  if(NOT library IN_LIST LIBRARIES)
    continue()  # not built (the window off)
  endif()
  if(header MATCHES "/" AND NOT EXISTS "${SOURCE_DIR}/${header}")
    message(SEND_ERROR "${library}: ${header} is no header of the project")
    continue()
  endif()

  file(STRINGS "${INCLUDE_PATHS}/${library}.txt" folders)
  set(flags "")
  foreach(folder IN LISTS folders)
    # The compiler's own system folder stays last, where its C++ headers
    # expect it.
    if(NOT folder STREQUAL "/usr/include")
      list(APPEND flags "-I${folder}")
    endif()
  endforeach()
  math(EXPR index "${index} + 1")
  set(probe "${WORK}/probe_${index}.cpp")
  if(header MATCHES "/")
    file(WRITE "${probe}" "#include \"${header}\"\n")
  else()
    file(WRITE "${probe}" "#include <${header}>\n")
  endif()
  execute_process(COMMAND "${CXX}" ${STANDARD} -fPIC ${flags} -E -o /dev/null "${probe}"
                  RESULT_VARIABLE result ERROR_VARIABLE output)
  # The probe's own include missing (GCC, Clang), not one inside the header.
  string(REPLACE "." "\\." header_pattern "${header}")
  string(REGEX MATCH "error: '?${header_pattern}'?:? (No such file|file not found)" missing "${output}")
  if(seen AND NOT result EQUAL 0)
    message(SEND_ERROR "${library}: its include path does not reach ${header}:\n${output}")
  elseif(NOT seen AND result EQUAL 0)
    message(SEND_ERROR "${library}: its include path reaches ${header}, a layer it may not use")
  elseif(NOT seen AND NOT missing)
    message(SEND_ERROR "${library}: ${header} failed for another reason than a missing file:\n${output}")
  endif()
endforeach()
