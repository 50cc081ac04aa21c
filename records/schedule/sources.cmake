# The contract's shipments and programmed payments, declared on the child-record editor.
set(_schedule ${CMAKE_CURRENT_LIST_DIR})
target_sources(velmora_records PRIVATE
  ${_schedule}/ScheduleFigures.cpp ${_schedule}/ScheduleFigures.h
  ${_schedule}/ShipmentsWindow.cpp ${_schedule}/ShipmentsWindow.h
  ${_schedule}/ProgrammingWindow.cpp ${_schedule}/ProgrammingWindow.h
)
target_include_directories(velmora_records PUBLIC ${_schedule})
