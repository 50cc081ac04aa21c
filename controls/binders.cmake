# Binders of plain Qt widgets to dataset fields, and the rich-text editor with its binder.
set(_binders ${CMAKE_CURRENT_LIST_DIR})
target_sources(velmora_controls PRIVATE
  ${_binders}/binders/FieldBinder.cpp ${_binders}/binders/FieldBinder.h
  ${_binders}/binders/FieldBinders.cpp ${_binders}/binders/FieldBinders.h
  ${_binders}/binders/RichTextBinder.cpp ${_binders}/binders/RichTextBinder.h
  ${_binders}/binders/FieldBinding.cpp ${_binders}/binders/FieldBinding.h
  ${_binders}/richedit/RichTextEdit.cpp ${_binders}/richedit/RichTextEdit.h
)
target_link_libraries(velmora_controls PUBLIC velmora_rtf)
