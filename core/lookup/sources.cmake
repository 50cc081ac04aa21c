# The lookup dialog "Consulta dinâmica".
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LookupDialog.cpp ${CMAKE_CURRENT_LIST_DIR}/LookupDialog.h
)
