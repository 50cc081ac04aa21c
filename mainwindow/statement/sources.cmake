# The contract statement, text and PDF.
target_sources(velmora_mainwindow PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ContractStatement.cpp ${CMAKE_CURRENT_LIST_DIR}/ContractStatement.h
  ${CMAKE_CURRENT_LIST_DIR}/StatementText.cpp ${CMAKE_CURRENT_LIST_DIR}/StatementText.h
)
target_link_libraries(velmora_mainwindow PUBLIC Qt6::Gui)
