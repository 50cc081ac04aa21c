# The product catalogue's rules and the workbook import, compiled into velmora_core.
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CatalogueRules.cpp ${CMAKE_CURRENT_LIST_DIR}/CatalogueRules.h
  ${CMAKE_CURRENT_LIST_DIR}/ProductImport.cpp ${CMAKE_CURRENT_LIST_DIR}/ProductImport.h
)
