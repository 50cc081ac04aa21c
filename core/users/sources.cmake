# Users, unit grants and passwords: the rules (their windows are in session/users).
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/UserRules.cpp ${CMAKE_CURRENT_LIST_DIR}/UserRules.h
)
