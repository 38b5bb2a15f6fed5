# Fails when a source file includes a header of a layer its folder may not
# use. The graph (an arrow: may include):
#   desktop      -> everything (the composition root)
#   app          -> joblist, engine, platform (interfaces; never Qt, never platform/qt)
#   cli          -> joblist, engine
#   joblist      -> engine
#   engine       -> FFmpeg only
#   platform/qt  -> platform (interfaces), Qt, the settings type
#   platform     -> the settings type (engine/batch_settings.h), nothing else
# Every folder may include its own headers. An allowed entry is a folder or
# one header. Run by the build (target
# layer_check, which every library depends on):
#   cmake -DSOURCE_DIR=<project> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)

# folder;allowed project folders;Qt allowed
set(rules
  "engine|engine|NO"
  "joblist|joblist,engine|NO"
  "platform|platform,engine/batch_settings.h|NO"
  "platform/qt|platform,platform/qt,engine/batch_settings.h|YES"
  "app|app,joblist,engine,platform|NO"
  "cli|cli,joblist,engine|NO")
# Project folders an include can name; platform/qt before platform.
set(layers desktop app cli joblist engine platform/qt platform)

set(violations "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  list(GET parts 2 qt_allowed)
  string(REPLACE "," ";" allowed "${allowed}")
  file(GLOB files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" header "${line}")
      file(RELATIVE_PATH where "${SOURCE_DIR}" "${file}")
      if(header MATCHES "^Q" AND NOT qt_allowed)
        list(APPEND violations "${where}: <${header}> (Qt is not for ${folder}/)")
        continue()
      endif()
      set(layer "")
      foreach(candidate IN LISTS layers)
        if(header MATCHES "^${candidate}/[^/]*$")
          set(layer ${candidate})
          break()
        endif()
      endforeach()
      if(layer STREQUAL "" AND header MATCHES "^(desktop|app|cli|joblist|engine|platform|tests|bench)/")
        string(REGEX REPLACE "/[^/]*$" "" layer "${header}")
      endif()
      if(NOT layer STREQUAL "" AND NOT layer IN_LIST allowed AND NOT header IN_LIST allowed)
        list(APPEND violations "${where}: \"${header}\" (${folder}/ may not use ${layer}/)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes across the layer graph (see cmake/check_layers.cmake):\n  ${text}")
endif()
