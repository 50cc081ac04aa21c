# The contract's child-record editors, declared on the child-record editor.
set(_contract ${CMAKE_CURRENT_LIST_DIR})
target_sources(velmora_records PRIVATE
  ${_contract}/ContractUpdate.cpp ${_contract}/ContractUpdate.h
  ${_contract}/AmendmentsWindow.cpp ${_contract}/AmendmentsWindow.h
)
target_include_directories(velmora_records PUBLIC ${_contract})
