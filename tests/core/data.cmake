velmora_add_test(tst_dm SOURCES tst_dm.cpp LIBS velmora_core)
velmora_add_test(tst_dm2 SOURCES tst_dm2.cpp LIBS velmora_core)
velmora_add_test(tst_dm3 SOURCES tst_dm3.cpp LIBS velmora_core)
velmora_add_test(tst_settingsstale SOURCES tst_settingsstale.cpp LIBS velmora_core)
