# The entity register and the windows around an entity.
set(_ent ${CMAKE_CURRENT_LIST_DIR})
target_sources(velmora_records PRIVATE
  ${_ent}/EntityRegister.cpp ${_ent}/EntityRegister.h
  ${_ent}/EntityRegisterWindow.cpp ${_ent}/EntityRegisterWindow.h
  ${_ent}/EntityDataWindow.cpp ${_ent}/EntityDataWindow.h
  ${_ent}/EntitySearchWindow.cpp ${_ent}/EntitySearchWindow.h
  ${_ent}/EntityContactsWindow.cpp ${_ent}/EntityContactsWindow.h
  ${_ent}/GiftsWindow.cpp ${_ent}/GiftsWindow.h
  ${_ent}/GiftsReport.cpp ${_ent}/GiftsReport.h
)
target_include_directories(velmora_records PUBLIC ${_ent})
