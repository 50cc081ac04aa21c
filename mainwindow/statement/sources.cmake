# The contract statement, text and PDF.
target_sources(velmora_mainwindow PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ContractStatement.cpp ${CMAKE_CURRENT_LIST_DIR}/ContractStatement.h
)
target_link_libraries(velmora_mainwindow PUBLIC velmora_rtf Qt6::Gui)
