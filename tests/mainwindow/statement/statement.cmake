velmora_add_test(tst_statement SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_statement.cpp LIBS velmora_mainwindow)
target_compile_definitions(tst_statement PRIVATE VELMORA_STATEMENT_GOLDEN="${CMAKE_CURRENT_LIST_DIR}/golden")
