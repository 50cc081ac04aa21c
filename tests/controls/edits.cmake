# Tests of the date and numeric edits, their cores and their pop-ups.
set(_edit_tests ${CMAKE_CURRENT_LIST_DIR})
velmora_add_test(tst_dateeditcore SOURCES ${_edit_tests}/tst_dateeditcore.cpp LIBS velmora_controls)
velmora_add_test(tst_calendarcore SOURCES ${_edit_tests}/tst_calendarcore.cpp LIBS velmora_controls)
velmora_add_test(tst_numeditcore SOURCES ${_edit_tests}/tst_numeditcore.cpp LIBS velmora_controls)
velmora_add_test(tst_calculatorengine SOURCES ${_edit_tests}/tst_calculatorengine.cpp LIBS velmora_controls)
velmora_add_test(tst_dateedits SOURCES ${_edit_tests}/tst_dateedits.cpp LIBS velmora_controls)
