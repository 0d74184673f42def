# The examples of the text conventions, run through quirn in every format;
# QUIRN_UPDATE=1 in the environment rewrites their expected outputs.
find_program(QUIRN_PYTHON3 python3)
if(QUIRN_PYTHON3)
  add_test(NAME conventions.examples
    COMMAND ${QUIRN_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/run_conventions.py
            $<TARGET_FILE:quirn> ${CMAKE_CURRENT_LIST_DIR}/conventions.txt)
else()
  add_test(NAME conventions.examples
    COMMAND sh -c "echo 'SKIPPED: python3 is not installed; the convention examples were not run.'; exit 77")
endif()
set_tests_properties(conventions.examples PROPERTIES SKIP_RETURN_CODE 77)
