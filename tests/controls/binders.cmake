# Tests of the field binders over a real database.
set(_binder_tests ${CMAKE_CURRENT_LIST_DIR})
velmora_add_test(tst_fieldbinders SOURCES ${_binder_tests}/tst_fieldbinders.cpp LIBS velmora_controls)
target_compile_definitions(tst_fieldbinders PRIVATE VELMORA_RTF_FIXTURES="${CMAKE_SOURCE_DIR}/tests/platform/fixtures")
