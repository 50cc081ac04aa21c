# Further sources of the calculations, compiled into velmora_core.
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BalanceRules.cpp ${CMAKE_CURRENT_LIST_DIR}/BalanceRules.h
  ${CMAKE_CURRENT_LIST_DIR}/BalanceSql.cpp ${CMAKE_CURRENT_LIST_DIR}/BalanceSql.h
  ${CMAKE_CURRENT_LIST_DIR}/Reminders.cpp ${CMAKE_CURRENT_LIST_DIR}/Reminders.h
)
