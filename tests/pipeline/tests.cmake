# A run that cannot start a second thread converts on one.
add_test(NAME pipeline.oneThreadOnly
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/one_thread_only.sh $<TARGET_FILE:quirn> ${CMAKE_SOURCE_DIR}/examples/sample.etx)
set_tests_properties(pipeline.oneThreadOnly PROPERTIES SKIP_RETURN_CODE 77)
