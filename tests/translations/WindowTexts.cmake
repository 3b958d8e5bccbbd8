# Every window text in the Qt sources has a row in ui_strings.tsv, and every row is used.
# lupdate merges into an existing file (keeping texts that are gone), so it starts afresh.
# Arguments: LUPDATE, PYTHON, SOURCE_DIR, OUT.
file(REMOVE ${OUT})
execute_process(COMMAND ${LUPDATE} -silent ${SOURCE_DIR}/src -ts ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS ${OUT})
  message(FATAL_ERROR "lupdate failed (${rc})")
endif()
execute_process(COMMAND ${PYTHON} ${SOURCE_DIR}/translations/ts_tool.py coverage ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "window texts and ui_strings.tsv differ")
endif()
