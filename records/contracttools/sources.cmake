# Contract tools: selected contracts and their print, mass replacement of managers, batch
# deletion, document paths and scanning.
set(_tools ${CMAKE_CURRENT_LIST_DIR})
target_sources(velmora_records PRIVATE
  ${_tools}/ContractPicker.cpp ${_tools}/ContractPicker.h
  ${_tools}/DatasetNavigator.cpp ${_tools}/DatasetNavigator.h
  ${_tools}/SelectedContractsReport.cpp ${_tools}/SelectedContractsReport.h
  ${_tools}/SelectedContractsWindow.cpp ${_tools}/SelectedContractsWindow.h
  ${_tools}/ManagerReplacementWindow.cpp ${_tools}/ManagerReplacementWindow.h
  ${_tools}/BatchDeletionWindow.cpp ${_tools}/BatchDeletionWindow.h
  ${_tools}/ScanningWindow.cpp ${_tools}/ScanningWindow.h
  ${_tools}/DocumentPathsWindow.cpp ${_tools}/DocumentPathsWindow.h
)
target_include_directories(velmora_records PUBLIC ${_tools})
target_link_libraries(velmora_records PUBLIC velmora_scan)
