# The main program's mail dispatcher over the shared mail job.
target_sources(velmora_mainwindow PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MainMail.cpp ${CMAKE_CURRENT_LIST_DIR}/MainMail.h
  ${CMAKE_CURRENT_LIST_DIR}/MainAlertMailSender.cpp ${CMAKE_CURRENT_LIST_DIR}/MainAlertMailSender.h
  ${CMAKE_CURRENT_LIST_DIR}/ContactSwitchesWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/ContactSwitchesWindow.h
)
target_link_libraries(velmora_mainwindow PUBLIC velmora_mail)
