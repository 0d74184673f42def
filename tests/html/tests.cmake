# The committed button images must be exactly what tools/gifgen draws and
# encodes; regenerate src/html/buttonImages.cpp with it after any change.
add_test(NAME html.buttonImagesMatchGenerator
  COMMAND sh -c "\"$1\" \"$2\" && cmp \"$2\" \"$3\"" sh
          $<TARGET_FILE:gifgen>
          ${CMAKE_CURRENT_BINARY_DIR}/buttonImages.generated.cpp
          ${CMAKE_SOURCE_DIR}/src/html/buttonImages.cpp)

# Every HTML file quirn writes for the sample and the html- end-to-end cases,
# against the HTML 3.2 DTD, and every link of each set. Skipped (77) where
# onsgmls or the DTD is not installed.
find_program(QUIRN_PYTHON3 python3)
if(QUIRN_PYTHON3)
  add_test(NAME html.validateAgainstHTML32
    COMMAND ${QUIRN_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/html/validate_html.py
            $<TARGET_FILE:quirn> ${CMAKE_SOURCE_DIR})
else()
  add_test(NAME html.validateAgainstHTML32
    COMMAND sh -c "echo 'SKIPPED: python3 is not installed; HTML 3.2 validation not run.'; exit 77")
endif()
set_tests_properties(html.validateAgainstHTML32 PROPERTIES SKIP_RETURN_CODE 77)
