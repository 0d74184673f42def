# Every book quirn writes for the sample, the epub- end-to-end cases and the
# corpus (where its folder is present) must pass epubcheck with no error, and
# calibre's ebook-convert must read each one with its title, chapter
# headings and notes, and calibre's ebook-meta find its cover picture. Each
# is skipped (77) where its tool is not installed.
find_program(QUIRN_PYTHON3 python3)
foreach(check epubcheck reader)
  if(QUIRN_PYTHON3)
    add_test(NAME epub.${check}
      COMMAND ${QUIRN_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/check_books.py ${check} $<TARGET_FILE:quirn> ${CMAKE_SOURCE_DIR})
  else()
    add_test(NAME epub.${check}
      COMMAND sh -c "echo 'SKIPPED: python3 is not installed; the EPUB books were not checked.'; exit 77")
  endif()
  set_tests_properties(epub.${check} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 3600)
endforeach()
