# The contract's child-record editors, declared on the child-record editor.
set(_contract ${CMAKE_CURRENT_LIST_DIR})
target_sources(velmora_records PRIVATE
  ${_contract}/ContractUpdate.cpp ${_contract}/ContractUpdate.h
  ${_contract}/AmendmentsWindow.cpp ${_contract}/AmendmentsWindow.h
  ${_contract}/AdjustmentRules.cpp ${_contract}/AdjustmentRules.h
  ${_contract}/AdjustmentsWindow.cpp ${_contract}/AdjustmentsWindow.h
  ${_contract}/EventsWindow.cpp ${_contract}/EventsWindow.h
  ${_contract}/ResourcesWindow.cpp ${_contract}/ResourcesWindow.h
  ${_contract}/EvaluationFineWindows.cpp ${_contract}/EvaluationFineWindows.h
  ${_contract}/CompositionReport.cpp ${_contract}/CompositionReport.h
)
target_include_directories(velmora_records PUBLIC ${_contract})
