# Pathological inputs: each row group of pathological.py is a test of its
# own, at the sizes the build affords (the sanitizers run several times
# slower). QUIRN_PATHOLOGICAL_SCALE set when the tests run overrides the
# sizes, QUIRN_PATHOLOGICAL_TIME_FACTOR stretches the time limits.
find_program(QUIRN_PYTHON3 python3)
set(quirn_pathological ${CMAKE_CURRENT_LIST_DIR}/pathological.py)
if(QUIRN_PYTHON3)
  set(quirn_pathological_flags)
  if(QUIRN_SANITIZE)
    set(quirn_pathological_flags --scale 0.25 --sanitized)
  elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
    set(quirn_pathological_flags --scale 1)
  else()
    set(quirn_pathological_flags --scale 0.5)
  endif()
  execute_process(COMMAND ${QUIRN_PYTHON3} ${quirn_pathological} --list
                  OUTPUT_VARIABLE quirn_pathological_rows
                  RESULT_VARIABLE quirn_pathological_listed)
  if(NOT quirn_pathological_listed EQUAL 0)
    message(FATAL_ERROR "pathological.py --list failed")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${quirn_pathological})
  string(STRIP "${quirn_pathological_rows}" quirn_pathological_rows)
  string(REPLACE "\n" ";" quirn_pathological_rows "${quirn_pathological_rows}")
  foreach(row ${quirn_pathological_rows})
    add_test(NAME pathological.${row}
             COMMAND ${QUIRN_PYTHON3} ${quirn_pathological} $<TARGET_FILE:quirn>
                     ${quirn_pathological_flags} --only ${row})
    set_tests_properties(pathological.${row} PROPERTIES TIMEOUT 900)
  endforeach()
else()
  add_test(NAME pathological.inputs
    COMMAND sh -c "echo 'SKIPPED: python3 is not installed; pathological inputs not run.'; exit 77")
  set_tests_properties(pathological.inputs PROPERTIES SKIP_RETURN_CODE 77)
endif()
