# The child-record editor: a declaration made into a window with the rules its members share.
set(_editors ${CMAKE_CURRENT_LIST_DIR})
target_sources(velmora_records PRIVATE
  ${_editors}/ChildEditorDeclaration.h
  ${_editors}/ChildEditor.cpp ${_editors}/ChildEditor.h
  ${_editors}/FieldRefusals.cpp ${_editors}/FieldRefusals.h
)
target_include_directories(velmora_records PUBLIC ${_editors})
