# Users, unit grants and passwords: the rules and their windows.
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/UserRules.cpp ${CMAKE_CURRENT_LIST_DIR}/UserRules.h
  ${CMAKE_CURRENT_LIST_DIR}/UsersWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/UsersWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/PasswordWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/PasswordWindow.h
)
