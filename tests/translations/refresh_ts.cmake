# Copies the committed .ts files into OUT and brings the copies up to date
# with the sources, as `update_translations` would: a text added to or
# changed in the code then shows up in the copies as unfinished.
#   cmake -DLUPDATE=... "-DSOURCES=<dir>;<dir>" -DOUT=<dir> "-DTS_FILES=a.ts;b.ts" -P refresh_ts.cmake
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
set(copies "")
foreach(ts IN LISTS TS_FILES)
  get_filename_component(name "${ts}" NAME)
  file(COPY_FILE "${ts}" "${OUT}/${name}")
  list(APPEND copies "${OUT}/${name}")
endforeach()
execute_process(
  COMMAND "${LUPDATE}" -silent -locations none -no-obsolete ${SOURCES} -ts ${copies}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lupdate failed: ${result}")
endif()
