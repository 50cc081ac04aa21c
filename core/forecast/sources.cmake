# The budget forecast over the contracts' available balance, compiled into velmora_core.
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BudgetForecast.cpp ${CMAKE_CURRENT_LIST_DIR}/BudgetForecast.h
)
