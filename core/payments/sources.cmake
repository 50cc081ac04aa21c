# The rules of a contract's payments, under payment entry.
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PaymentRules.cpp ${CMAKE_CURRENT_LIST_DIR}/PaymentRules.h
  ${CMAKE_CURRENT_LIST_DIR}/OrderFigures.cpp ${CMAKE_CURRENT_LIST_DIR}/OrderFigures.h
)
# What the payment print-outs print: receipt number, currency names, rows and totals.
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PaymentPrintouts.cpp ${CMAKE_CURRENT_LIST_DIR}/PaymentPrintouts.h
)
