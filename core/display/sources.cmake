# The contract on screen: its status, payment totals, commitment notes and register filters.
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ContractStatus.cpp ${CMAKE_CURRENT_LIST_DIR}/ContractStatus.h
  ${CMAKE_CURRENT_LIST_DIR}/PaymentTotals.cpp ${CMAKE_CURRENT_LIST_DIR}/PaymentTotals.h
  ${CMAKE_CURRENT_LIST_DIR}/CommitmentNotes.cpp ${CMAKE_CURRENT_LIST_DIR}/CommitmentNotes.h
  ${CMAKE_CURRENT_LIST_DIR}/RegisterFilters.cpp ${CMAKE_CURRENT_LIST_DIR}/RegisterFilters.h
  ${CMAKE_CURRENT_LIST_DIR}/CompositionRules.cpp ${CMAKE_CURRENT_LIST_DIR}/CompositionRules.h
  ${CMAKE_CURRENT_LIST_DIR}/ContractDisplay.cpp ${CMAKE_CURRENT_LIST_DIR}/ContractDisplay.h
)
