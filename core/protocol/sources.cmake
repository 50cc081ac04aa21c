# Receipt protocols: numbering, the list of contracts handed over and their recording.
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ReceiptProtocol.cpp ${CMAKE_CURRENT_LIST_DIR}/ReceiptProtocol.h
)
