velmora_add_test(tst_startup_rules SOURCES tst_startup_rules.cpp LIBS velmora_core Qt6::Widgets)
