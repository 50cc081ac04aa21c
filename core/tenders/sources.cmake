# The rules of tenders: award, closed guard, numbering, deletions and the tender report's statement.
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TenderRules.cpp ${CMAKE_CURRENT_LIST_DIR}/TenderRules.h
)
