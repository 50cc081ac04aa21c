# The main program's mail dispatcher over the shared mail job.
target_sources(velmora_mainwindow PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MainMail.cpp ${CMAKE_CURRENT_LIST_DIR}/MainMail.h
  ${CMAKE_CURRENT_LIST_DIR}/MainAlertMailSender.cpp ${CMAKE_CURRENT_LIST_DIR}/MainAlertMailSender.h
  ${CMAKE_CURRENT_LIST_DIR}/ContactSwitchesWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/ContactSwitchesWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/MailSettingsWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/MailSettingsWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/StatementMailWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/StatementMailWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/SentMailWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/SentMailWindow.h
)
target_link_libraries(velmora_mainwindow PUBLIC velmora_mail)
