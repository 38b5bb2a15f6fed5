# What a library's sources and the targets that link it may include: each
# library gets an include folder of its own in the build tree, holding links
# to its own headers under their usual names (build/layer_include/<target>/
# engine/batch.h -> engine/batch.h), and that folder is its only project
# include folder. No target includes from the project root, so a target sees
# the headers of the libraries it links and no others: the compiler enforces
# the layer graph, and cmake/check_layers.cmake backs it up.
#
#   layer_headers(<target> <folder> [HEADERS <header>...] [EXCLUDE <header>...])
#
# <folder> is the library's folder in the project (engine, platform/qt); its
# headers are every .h in it and in its subfolders. HEADERS exposes only the
# headers named (relative to <folder>), for a target that shares a few headers
# of a folder narrowly; EXCLUDE leaves out the headers named, and a subfolder
# named with a trailing slash (qt/ in platform: another library's folder).
# A header added to or removed from a folder re-runs the configure step; the
# links follow edits to a header by themselves.
set(MP3MILL_LAYER_INCLUDE_DIR ${PROJECT_BINARY_DIR}/layer_include)

function(layer_headers target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "HEADERS;EXCLUDE")
  set(source ${PROJECT_SOURCE_DIR}/${folder})
  if(arg_HEADERS)
    set(headers ${arg_HEADERS})
  else()
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*.h)
    foreach(excluded IN LISTS arg_EXCLUDE)
      if(excluded MATCHES "/$")
        list(FILTER headers EXCLUDE REGEX "^${excluded}")
      else()
        list(REMOVE_ITEM headers ${excluded})
      endif()
    endforeach()
  endif()

  # Rebuilt from scratch on each configure, so that a removed header leaves
  # no link behind.
  set(root ${MP3MILL_LAYER_INCLUDE_DIR}/${target})
  file(REMOVE_RECURSE ${root})
  foreach(header IN LISTS headers)
    if(NOT EXISTS ${source}/${header})
      message(FATAL_ERROR "layer_headers(${target}): no header ${folder}/${header}")
    endif()
    get_filename_component(subfolder ${folder}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${root}/${subfolder})
    file(CREATE_LINK ${source}/${header} ${root}/${folder}/${header} SYMBOLIC)
  endforeach()

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
