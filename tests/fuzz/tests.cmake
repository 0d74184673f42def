# The document checks of the fuzz target are unit tested with the rest.
target_sources(unit_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/documentChecks.cpp)
