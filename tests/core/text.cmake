velmora_add_test(tst_textfiles SOURCES tst_textfiles.cpp LIBS velmora_core)
