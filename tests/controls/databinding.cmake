velmora_add_test(tst_datasetgrid SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_datasetgrid.cpp LIBS velmora_controls)
