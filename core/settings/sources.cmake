# The settings window's routines (the window is in session/settings).
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SettingsMaintenance.cpp ${CMAKE_CURRENT_LIST_DIR}/SettingsMaintenance.h
)
# One setting of Pele.ini written through, a failure told.
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SettingWrite.cpp ${CMAKE_CURRENT_LIST_DIR}/SettingWrite.h
)
