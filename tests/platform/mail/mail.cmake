# The mail layer against real peers: aiosmtpd over implicit TLS and the PHP built-in server.
velmora_add_test(tst_mail SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mail.cpp ${CMAKE_CURRENT_LIST_DIR}/MailPeers.h
                 LIBS velmora_mail)
target_compile_definitions(tst_mail PRIVATE VELMORA_MAIL_PEERS="${CMAKE_CURRENT_LIST_DIR}/peers")
