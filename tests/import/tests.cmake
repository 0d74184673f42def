# Every downloaded book of the corpus (where its folder is present; skipped,
# saying so, where not) imported with quirn --import and typeset in every
# format, its title, author and chapters against the laid-out .etx.
find_program(QUIRN_PYTHON3 python3)
if(QUIRN_PYTHON3)
  add_test(NAME import.corpus_books
    COMMAND ${QUIRN_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/corpus_import.py
            $<TARGET_FILE:quirn> ${CMAKE_SOURCE_DIR}/../shared/corpus/raw)
else()
  add_test(NAME import.corpus_books
    COMMAND sh -c "echo 'SKIPPED: python3 is not installed; the corpus books were not imported.'; exit 77")
endif()
set_tests_properties(import.corpus_books PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)

# Every downloaded book of the corpus imported and converted to EPUB, its
# notes, italics and words against the editor's findings in truth/ (skipped,
# saying so, where the corpus is absent or this quirn does not yet read the
# escapes the import writes).
if(QUIRN_PYTHON3)
  add_test(NAME import.corpus_conventions
    COMMAND ${QUIRN_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/corpus_conventions.py
            $<TARGET_FILE:quirn> ${CMAKE_SOURCE_DIR}/../shared/corpus/raw)
else()
  add_test(NAME import.corpus_conventions
    COMMAND sh -c "echo 'SKIPPED: python3 is not installed; the corpus books were not measured.'; exit 77")
endif()
set_tests_properties(import.corpus_conventions PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)

# The headings, verse and words of every corpus book against what a careful
# editor finds in it (../shared/corpus/truth).
if(QUIRN_PYTHON3)
  add_test(NAME import.corpus_headings
    COMMAND ${QUIRN_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/corpus_headings.py
            $<TARGET_FILE:quirn> ${CMAKE_SOURCE_DIR}/../shared/corpus/raw)
else()
  add_test(NAME import.corpus_headings
    COMMAND sh -c "echo 'SKIPPED: python3 is not installed; the corpus headings were not measured.'; exit 77")
endif()
set_tests_properties(import.corpus_headings PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
