# UTF-8 input read with --utf8 gives what the same text gives in ISO 8859-1:
# the bundled texts (every mode, with the other options too), a typographic
# text against the etext conventions, and the books of the corpus, where its
# folder is present (skipped, saying so, where not).
add_test(NAME utf8.same_as_latin1
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/same_as_latin1.sh $<TARGET_FILE:quirn> --every-option
                 ${CMAKE_SOURCE_DIR}/examples/sample.etx
                 ${CMAKE_SOURCE_DIR}/examples/draft.etx
                 ${CMAKE_CURRENT_LIST_DIR}/typography-conventions.etx=${CMAKE_SOURCE_DIR}/tests/e2e/cases/utf8-typography-latex/in/book.etx)
add_test(NAME utf8.corpus_same_as_latin1
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/same_as_latin1.sh $<TARGET_FILE:quirn> ${CMAKE_SOURCE_DIR}/../shared/corpus)
set_tests_properties(utf8.corpus_same_as_latin1 PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
