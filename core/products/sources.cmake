# The product catalogue's rules and the workbook import, compiled into velmora_core.
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CatalogueRules.cpp ${CMAKE_CURRENT_LIST_DIR}/CatalogueRules.h
  ${CMAKE_CURRENT_LIST_DIR}/ProductImport.cpp ${CMAKE_CURRENT_LIST_DIR}/ProductImport.h
)
# The catalogue's search, a contract's printed product lines and the products by entity.
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ContractProducts.cpp ${CMAKE_CURRENT_LIST_DIR}/ContractProducts.h
)
