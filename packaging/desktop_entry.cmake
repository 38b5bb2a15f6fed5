# Fills the desktop entry's media types: cmake -DTOOL=... -DIN=... -DOUT=... -P desktop_entry.cmake
execute_process(COMMAND ${TOOL} OUTPUT_VARIABLE MP3MILL_MIME_TYPES OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed: ${status}")
endif()
configure_file(${IN} ${OUT} @ONLY)
