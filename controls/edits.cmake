# Date edits with their calendar and numeric edits with their calculator.
set(_edits ${CMAKE_CURRENT_LIST_DIR})
target_sources(velmora_controls PRIVATE
  ${_edits}/dateedit/DateText.cpp ${_edits}/dateedit/DateText.h
  ${_edits}/dateedit/CalendarMonth.cpp ${_edits}/dateedit/CalendarMonth.h
  ${_edits}/numedit/NumberText.cpp ${_edits}/numedit/NumberText.h
  ${_edits}/numedit/NumberKeyChain.cpp ${_edits}/numedit/NumberKeyChain.h
  ${_edits}/numedit/CalculatorEngine.cpp ${_edits}/numedit/CalculatorEngine.h
)
