# Date edits with their calendar and numeric edits with their calculator.
set(_edits ${CMAKE_CURRENT_LIST_DIR})
target_sources(velmora_controls PRIVATE
  ${_edits}/dateedit/DateText.cpp ${_edits}/dateedit/DateText.h
  ${_edits}/dateedit/CalendarMonth.cpp ${_edits}/dateedit/CalendarMonth.h
  ${_edits}/dateedit/EditFeedback.cpp ${_edits}/dateedit/EditFeedback.h
  ${_edits}/dateedit/ButtonEdit.cpp ${_edits}/dateedit/ButtonEdit.h
  ${_edits}/dateedit/PopupWindow.cpp ${_edits}/dateedit/PopupWindow.h
  ${_edits}/dateedit/FieldDataLink.cpp ${_edits}/dateedit/FieldDataLink.h ${_edits}/dateedit/DataAwareEdit.h
  ${_edits}/dateedit/DateEditBase.cpp ${_edits}/dateedit/DateEditBase.h
  ${_edits}/dateedit/DateEdit.cpp ${_edits}/dateedit/DateEdit.h
  ${_edits}/dateedit/DBDateEdit.cpp ${_edits}/dateedit/DBDateEdit.h
  ${_edits}/dateedit/DateCalendar.cpp ${_edits}/dateedit/DateCalendar.h
  ${_edits}/numedit/NumberText.cpp ${_edits}/numedit/NumberText.h
  ${_edits}/numedit/NumberKeyChain.cpp ${_edits}/numedit/NumberKeyChain.h
  ${_edits}/numedit/CalculatorEngine.cpp ${_edits}/numedit/CalculatorEngine.h
  ${_edits}/numedit/NumberEdit.cpp ${_edits}/numedit/NumberEdit.h
  ${_edits}/numedit/NumEdit.cpp ${_edits}/numedit/NumEdit.h
  ${_edits}/numedit/DBNumEdit.cpp ${_edits}/numedit/DBNumEdit.h
  ${_edits}/numedit/Calculator.cpp ${_edits}/numedit/Calculator.h
  ${_edits}/numedit/CalculatorDialog.cpp ${_edits}/numedit/CalculatorDialog.h
)

# The edits' pictures, loaded by name (":/DBDATEED_CALEN", ...).
set(_edit_glyphs
  DBDATEED_CALEN dbdateed_calen.png
  DATEED_CALEN dateed_calen.png
  DBDATEED_PESQ dbdateed_pesq.png
  DBNUMED_CALC dbnumed_calc.png
  NUMED_CALC numed_calc.png
  DBNUMED_PESQ dbnumed_pesq.png
)
set(_edit_glyph_files)
while(_edit_glyphs)
  list(POP_FRONT _edit_glyphs _alias _file)
  set_source_files_properties(${_edits}/resources/${_file} PROPERTIES QT_RESOURCE_ALIAS ${_alias})
  list(APPEND _edit_glyph_files ${_edits}/resources/${_file})
endwhile()
qt_add_resources(velmora_controls "edits" PREFIX "/" FILES ${_edit_glyph_files})
