# Compresses IN into OUT as Debian wants manual pages and changelogs: best compression, and no
# name or time stamp, so the same input always gives the same bytes.
execute_process(COMMAND gzip -9nc ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${IN} failed: ${result}")
endif()
