# The child windows of a contract's invoice: its taxes and the commitment notes it charges.
set(_invoice ${CMAKE_CURRENT_LIST_DIR})
target_sources(velmora_records PRIVATE
  ${_invoice}/InvoiceWindows.cpp ${_invoice}/InvoiceWindows.h
)
target_include_directories(velmora_records PUBLIC ${_invoice})
