velmora_add_test(tst_mainmail SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mainmail.cpp LIBS velmora_mainwindow)
target_include_directories(tst_mainmail PRIVATE ${CMAKE_SOURCE_DIR}/tests/platform/mail ${CMAKE_SOURCE_DIR}/tests/core)
target_compile_definitions(tst_mainmail PRIVATE VELMORA_MAIL_PEERS="${CMAKE_SOURCE_DIR}/tests/platform/mail/peers")
velmora_add_test(tst_contactswitches SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_contactswitches.cpp LIBS velmora_mainwindow)
