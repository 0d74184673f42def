find_program(QUIRN_PYTHON3 python3)

# A measure of every downloaded book of the corpus: SCRIPT, run by python3
# on quirn and the books' folder (the script skips, saying so, where the
# folder is absent; the test is skipped, saying WHAT was not done, where
# python3 is).
function(quirn_corpus_test name script what)
  if(QUIRN_PYTHON3)
    add_test(NAME ${name}
      COMMAND ${QUIRN_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/${script}
              $<TARGET_FILE:quirn> ${CMAKE_SOURCE_DIR}/../shared/corpus/raw)
  else()
    add_test(NAME ${name}
      COMMAND sh -c "echo 'SKIPPED: python3 is not installed; ${what}'; exit 77")
  endif()
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
endfunction()

# Every downloaded book imported with quirn --import and typeset in every
# format, its title, author and chapters against the laid-out .etx.
quirn_corpus_test(import.corpus_books corpus_import.py "the corpus books were not imported.")

# Every downloaded book imported and converted to EPUB, its notes, italics
# and words against the editor's findings in truth/ (skipped, saying so,
# where this quirn does not yet read the escapes the import writes).
quirn_corpus_test(import.corpus_conventions corpus_conventions.py "the corpus books were not measured.")

# The headings, verse and words of every corpus book against what a careful
# editor finds in it (../shared/corpus/truth).
quirn_corpus_test(import.corpus_headings corpus_headings.py "the corpus headings were not measured.")
