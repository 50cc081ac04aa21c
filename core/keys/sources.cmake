target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SchemaColumns.cpp ${CMAKE_CURRENT_LIST_DIR}/SchemaColumns.h
  ${CMAKE_CURRENT_LIST_DIR}/KeyTransaction.cpp ${CMAKE_CURRENT_LIST_DIR}/KeyTransaction.h
  ${CMAKE_CURRENT_LIST_DIR}/ContractKeyService.cpp ${CMAKE_CURRENT_LIST_DIR}/ContractKeyService.h
  ${CMAKE_CURRENT_LIST_DIR}/KeyRenameService.cpp ${CMAKE_CURRENT_LIST_DIR}/KeyRenameService.h
)
