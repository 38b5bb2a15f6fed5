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
# one header. The compiler enforces the same graph (cmake/layer_headers.cmake:
# a library sees only the headers of the libraries it links); this scan backs
# it up where the compiler cannot: a quoted include is looked up beside the
# including file first, so `#include "../app/x.h"` in engine/ compiles. The
# scan reads each layer's subfolders too (a file belongs to the deepest layer
# folder holding it: platform/qt/ is not platform/) and resolves `./` and
# `../` against the including file's folder. tests/ and bench/ are not layers
# and are not read. Run by the build (target layer_check, which every library
# depends on):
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
# Project folders an include can name, deeper ones first (platform/qt before
# platform); tests and bench only so that a layer including them is caught.
set(layers desktop app cli joblist engine platform/qt platform tests bench)

# The layer folder holding a project-relative path, or "" for none.
function(layer_of path out)
  foreach(candidate IN LISTS layers)
    if(path MATCHES "^${candidate}/")
      set(${out} ${candidate} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

set(violations "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  list(GET parts 2 qt_allowed)
  string(REPLACE "," ";" allowed "${allowed}")
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH where "${SOURCE_DIR}" "${file}")
    layer_of("${where}" owner)
    if(NOT owner STREQUAL folder)
      continue()  # a deeper layer's file, checked under its own rule
    endif()
    get_filename_component(file_dir "${file}" DIRECTORY)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"].*$" "\\1;\\2" include "${line}")
      list(GET include 0 delimiter)
      list(GET include 1 header)
      if(header MATCHES "^Q" AND NOT qt_allowed)
        list(APPEND violations "${where}: <${header}> (Qt is not for ${folder}/)")
        continue()
      endif()

      # The project paths the include can reach: beside the including file
      # (quoted includes only, for `./`, `../` or a file that is there), and
      # by its name as the include folders resolve it.
      set(reached "")
      if(delimiter STREQUAL "\"" AND (header MATCHES "^\\.\\.?/" OR EXISTS "${file_dir}/${header}"))
        cmake_path(SET beside NORMALIZE "${file_dir}/${header}")
        cmake_path(IS_PREFIX SOURCE_DIR "${beside}" NORMALIZE inside)
        if(inside)
          file(RELATIVE_PATH beside "${SOURCE_DIR}" "${beside}")
          layer_of("${beside}" layer)
        endif()
        if(NOT inside OR layer STREQUAL "")
          list(APPEND violations "${where}: \"${header}\" (a relative include must stay in the layer folders)")
          continue()
        endif()
        list(APPEND reached "${beside}")
      endif()
      if(NOT header MATCHES "^\\.\\.?/")
        cmake_path(SET named NORMALIZE "${header}")
        list(APPEND reached "${named}")
      endif()

      foreach(path IN LISTS reached)
        layer_of("${path}" layer)
        if(NOT layer STREQUAL "" AND NOT layer IN_LIST allowed AND NOT path IN_LIST allowed)
          list(APPEND violations "${where}: \"${header}\" (${folder}/ may not use ${layer}/)")
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes across the layer graph (see cmake/check_layers.cmake):\n  ${text}")
endif()
