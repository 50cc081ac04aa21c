velmora_add_test(tst_dm SOURCES tst_dm.cpp LIBS velmora_core)
