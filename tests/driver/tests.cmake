# Every downloaded book of the corpus (where its folder is present; skipped,
# saying so, where not) converted in one command to EPUB, HTML, Palm, LaTeX
# and PDF: the same bytes as the import and the conversion run apart, and
# accepted by epubcheck, onsgmls and pdflatex where they are installed.
find_program(QUIRN_PYTHON3 python3)
if(QUIRN_PYTHON3)
  add_test(NAME driver.corpus_one_command
    COMMAND ${QUIRN_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/corpus_one_command.py $<TARGET_FILE:quirn> ${CMAKE_SOURCE_DIR})
else()
  add_test(NAME driver.corpus_one_command
    COMMAND sh -c "echo 'SKIPPED: python3 is not installed; the corpus books were not converted in one command.'; exit 77")
endif()
set_tests_properties(driver.corpus_one_command PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 3600)
