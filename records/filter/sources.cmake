# The contract filter and locator window and the rules it lists contracts by.
set(_flt ${CMAKE_CURRENT_LIST_DIR})
target_sources(velmora_records PRIVATE
  ${_flt}/ContractFilter.cpp ${_flt}/ContractFilter.h
  ${_flt}/ContractFilterWindow.cpp ${_flt}/ContractFilterWindow.h ${_flt}/ContractFilterForm.ui
)
target_include_directories(velmora_records PUBLIC ${_flt})
# The window's layout is a Qt Designer form.
set_target_properties(velmora_records PROPERTIES AUTOUIC ON)
