target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SharedState.cpp ${CMAKE_CURRENT_LIST_DIR}/SharedState.h
  ${CMAKE_CURRENT_LIST_DIR}/ErrorTranslation.cpp ${CMAKE_CURRENT_LIST_DIR}/ErrorTranslation.h
  ${CMAKE_CURRENT_LIST_DIR}/DatabaseList.cpp ${CMAKE_CURRENT_LIST_DIR}/DatabaseList.h
  ${CMAKE_CURRENT_LIST_DIR}/LoginCheck.cpp ${CMAKE_CURRENT_LIST_DIR}/LoginCheck.h
  ${CMAKE_CURRENT_LIST_DIR}/StartupRules.cpp ${CMAKE_CURRENT_LIST_DIR}/StartupRules.h
  ${CMAKE_CURRENT_LIST_DIR}/Utilities.cpp ${CMAKE_CURRENT_LIST_DIR}/Utilities.h
  ${CMAKE_CURRENT_LIST_DIR}/QtTranslations.cpp ${CMAKE_CURRENT_LIST_DIR}/QtTranslations.h
)
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Session.cpp ${CMAKE_CURRENT_LIST_DIR}/Session.h
)
