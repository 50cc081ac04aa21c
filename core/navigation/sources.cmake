# Moving between contracts: the number search, name completion, the summaries of the "Lista"
# page and the opening of stored paths and addresses.
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ContractSearch.cpp ${CMAKE_CURRENT_LIST_DIR}/ContractSearch.h
  ${CMAKE_CURRENT_LIST_DIR}/ContractSummaries.cpp ${CMAKE_CURRENT_LIST_DIR}/ContractSummaries.h
  ${CMAKE_CURRENT_LIST_DIR}/StoredPaths.cpp ${CMAKE_CURRENT_LIST_DIR}/StoredPaths.h
)
