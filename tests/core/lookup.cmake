velmora_add_test(tst_lookup SOURCES tst_lookup.cpp LIBS velmora_core)
