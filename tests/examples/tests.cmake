# The outputs committed in examples/ must be what quirn writes for the
# bundled texts today (the run date masked); scripts/update-examples
# rewrites them after a deliberate change.
add_test(NAME examples.current
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/update-examples --check $<TARGET_FILE:quirn>)
