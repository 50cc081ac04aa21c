# Grids and lookup combos bound to datasets.
target_sources(velmora_controls PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/databinding/DatasetGridBinding.cpp ${CMAKE_CURRENT_LIST_DIR}/databinding/DatasetGridBinding.h
)
