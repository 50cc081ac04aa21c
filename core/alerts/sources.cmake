# The alert selection, compiled into velmora_core.
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AlertSelection.cpp ${CMAKE_CURRENT_LIST_DIR}/AlertSelection.h
  ${CMAKE_CURRENT_LIST_DIR}/AlertListFolder.cpp ${CMAKE_CURRENT_LIST_DIR}/AlertListFolder.h
  ${CMAKE_CURRENT_LIST_DIR}/AlertListFiles.cpp ${CMAKE_CURRENT_LIST_DIR}/AlertListFiles.h
  ${CMAKE_CURRENT_LIST_DIR}/AlertListWriter.cpp ${CMAKE_CURRENT_LIST_DIR}/AlertListWriter.h
  ${CMAKE_CURRENT_LIST_DIR}/AlertMail.cpp ${CMAKE_CURRENT_LIST_DIR}/AlertMail.h
  ${CMAKE_CURRENT_LIST_DIR}/MailBookkeeping.cpp ${CMAKE_CURRENT_LIST_DIR}/MailBookkeeping.h
  ${CMAKE_CURRENT_LIST_DIR}/AlertRunData.cpp ${CMAKE_CURRENT_LIST_DIR}/AlertRunData.h
  ${CMAKE_CURRENT_LIST_DIR}/ManagerMailer.cpp ${CMAKE_CURRENT_LIST_DIR}/ManagerMailer.h
  ${CMAKE_CURRENT_LIST_DIR}/AlertBlocks.cpp ${CMAKE_CURRENT_LIST_DIR}/AlertBlocks.h
  ${CMAKE_CURRENT_LIST_DIR}/ContactMailer.cpp ${CMAKE_CURRENT_LIST_DIR}/ContactMailer.h
  ${CMAKE_CURRENT_LIST_DIR}/AlertMailRun.cpp ${CMAKE_CURRENT_LIST_DIR}/AlertMailRun.h
  ${CMAKE_CURRENT_LIST_DIR}/ProgramMailRun.cpp ${CMAKE_CURRENT_LIST_DIR}/ProgramMailRun.h
  ${CMAKE_CURRENT_LIST_DIR}/DigestMailer.cpp ${CMAKE_CURRENT_LIST_DIR}/DigestMailer.h
)
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AlertsDataModule.cpp ${CMAKE_CURRENT_LIST_DIR}/AlertsDataModule.h
  ${CMAKE_CURRENT_LIST_DIR}/AlertSelectionWorker.cpp ${CMAKE_CURRENT_LIST_DIR}/AlertSelectionWorker.h
)
target_link_libraries(velmora_core PUBLIC velmora_mail)
