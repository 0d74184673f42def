# Big and strange inputs through the optimised build only: under the
# sanitizers the same runs take many minutes.
if(NOT QUIRN_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Release")
  add_test(NAME stress.big_and_strange_inputs
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/stress.sh $<TARGET_FILE:quirn>)
  set_tests_properties(stress.big_and_strange_inputs PROPERTIES TIMEOUT 1800)
endif()
