velmora_add_test(tst_contract_keys SOURCES tst_contract_keys.cpp LIBS velmora_core)
target_compile_definitions(tst_contract_keys PRIVATE VELMORA_SCHEMA_SQL="${VELMORA_SCHEMA_FILE}")
