# The LaTeX written for the sample book, for the LaTeX test inputs and for
# the books of the corpus (where its folder is present) must compile with
# pdflatex; skipped, saying so, where pdflatex is not installed.
add_test(NAME latex.pdflatex_compiles
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/pdflatex_check.sh $<TARGET_FILE:quirn> ${CMAKE_SOURCE_DIR})
set_tests_properties(latex.pdflatex_compiles PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
