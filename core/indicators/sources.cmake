# The payment-date projection and the index of contracts without closing term, compiled into velmora_core.
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PaymentDateProjection.cpp ${CMAKE_CURRENT_LIST_DIR}/PaymentDateProjection.h
  ${CMAKE_CURRENT_LIST_DIR}/ClosingTermIndex.cpp ${CMAKE_CURRENT_LIST_DIR}/ClosingTermIndex.h
)
