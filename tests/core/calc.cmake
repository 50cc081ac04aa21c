velmora_add_test(tst_balance SOURCES tst_balance.cpp LIBS velmora_core)
