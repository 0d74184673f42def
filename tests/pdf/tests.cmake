# quirn --pdf on the sample and on texts that try to leave pdflatex's
# folder, run a program or never end. Skipped (77) where pdflatex or
# pdftotext is not installed.
find_program(QUIRN_PYTHON3 python3)
if(QUIRN_PYTHON3)
  add_test(NAME pdf.typesetAndConfine
    COMMAND ${QUIRN_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/check_pdf.py $<TARGET_FILE:quirn> ${CMAKE_SOURCE_DIR})
else()
  add_test(NAME pdf.typesetAndConfine
    COMMAND sh -c "echo 'SKIPPED: python3 is not installed; quirn --pdf was not run.'; exit 77")
endif()
set_tests_properties(pdf.typesetAndConfine PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
