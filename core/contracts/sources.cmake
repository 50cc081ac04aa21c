target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ContractNumbering.cpp ${CMAKE_CURRENT_LIST_DIR}/ContractNumbering.h
  ${CMAKE_CURRENT_LIST_DIR}/ContractEditRules.cpp ${CMAKE_CURRENT_LIST_DIR}/ContractEditRules.h
)
