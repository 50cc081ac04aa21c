target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AbcCurve.cpp ${CMAKE_CURRENT_LIST_DIR}/AbcCurve.h
  ${CMAKE_CURRENT_LIST_DIR}/ReportComposition.cpp ${CMAKE_CURRENT_LIST_DIR}/ReportComposition.h
)
