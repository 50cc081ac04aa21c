# The alert selection, compiled into velmora_core.
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AlertSelection.cpp ${CMAKE_CURRENT_LIST_DIR}/AlertSelection.h
)
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AlertsDataModule.cpp ${CMAKE_CURRENT_LIST_DIR}/AlertsDataModule.h
)
