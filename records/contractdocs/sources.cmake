# Documents, check list and supply/service orders of a contract.
set(_docs ${CMAKE_CURRENT_LIST_DIR})
target_sources(velmora_records PRIVATE
  ${_docs}/ContractDocuments.cpp ${_docs}/ContractDocuments.h
  ${_docs}/CheckList.cpp ${_docs}/CheckList.h
  ${_docs}/CheckListWindow.cpp ${_docs}/CheckListWindow.h
  ${_docs}/DualListDialog.cpp ${_docs}/DualListDialog.h
  ${_docs}/OrdersWindow.cpp ${_docs}/OrdersWindow.h
  ${_docs}/OrderBalanceWindow.cpp ${_docs}/OrderBalanceWindow.h
  ${_docs}/GuaranteesAndBanks.cpp ${_docs}/GuaranteesAndBanks.h
)
