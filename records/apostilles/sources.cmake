# The contract's apostilamento entries, the solutions to its pending items and the apostilamento lists.
set(_apostilles ${CMAKE_CURRENT_LIST_DIR})
target_sources(velmora_records PRIVATE
  ${_apostilles}/ApostilleWindows.cpp ${_apostilles}/ApostilleWindows.h
  ${_apostilles}/ApostilleReport.cpp ${_apostilles}/ApostilleReport.h
)
target_include_directories(velmora_records PUBLIC ${_apostilles})
