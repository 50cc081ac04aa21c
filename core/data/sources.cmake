# Further sources of the data modules, compiled into velmora_core.
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ContractFields.cpp ${CMAKE_CURRENT_LIST_DIR}/ContractFields.h
  ${CMAKE_CURRENT_LIST_DIR}/Counters.cpp ${CMAKE_CURRENT_LIST_DIR}/Counters.h
  ${CMAKE_CURRENT_LIST_DIR}/PendingRow.cpp ${CMAKE_CURRENT_LIST_DIR}/PendingRow.h
)
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RegisterFields.cpp ${CMAKE_CURRENT_LIST_DIR}/RegisterFields.h
)
