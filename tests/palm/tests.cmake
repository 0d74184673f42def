# A real Palm Markup Language reader (calibre's ebook-convert) reads the
# document written for the sample book; skipped where it is not installed.
find_program(QUIRN_PYTHON3 python3)
if(QUIRN_PYTHON3)
  add_test(NAME palm.reader_check
    COMMAND ${QUIRN_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/reader_check.py $<TARGET_FILE:quirn>
            ${CMAKE_SOURCE_DIR}/examples/sample.etx)
else()
  add_test(NAME palm.reader_check
    COMMAND sh -c "echo 'SKIPPED: python3 is not installed; the Palm document was not read by a reader.'; exit 77")
endif()
set_tests_properties(palm.reader_check PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
