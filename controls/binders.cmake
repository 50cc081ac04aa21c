# Binders of plain Qt widgets to dataset fields.
set(_binders ${CMAKE_CURRENT_LIST_DIR})
target_sources(velmora_controls PRIVATE
  ${_binders}/binders/FieldBinder.cpp ${_binders}/binders/FieldBinder.h
  ${_binders}/binders/FieldBinders.cpp ${_binders}/binders/FieldBinders.h
)
