# What a contract has scheduled and paid (shipments, programmed payments) and the orders' balances.
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ScheduleSummary.cpp ${CMAKE_CURRENT_LIST_DIR}/ScheduleSummary.h
)
