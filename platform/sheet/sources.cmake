# Workbook reading: .xlsx through libzip and QXmlStreamReader, .xls converted by LibreOffice; the
# cell texts' escape, shared with the workbook writers.
target_sources(velmora_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/NumberFormat.cpp ${CMAKE_CURRENT_LIST_DIR}/NumberFormat.h
  ${CMAKE_CURRENT_LIST_DIR}/XlsxReader.cpp ${CMAKE_CURRENT_LIST_DIR}/XlsxReader.h
  ${CMAKE_CURRENT_LIST_DIR}/XlsxText.cpp ${CMAKE_CURRENT_LIST_DIR}/XlsxText.h
  ${CMAKE_CURRENT_LIST_DIR}/LegacyWorkbook.cpp ${CMAKE_CURRENT_LIST_DIR}/LegacyWorkbook.h
)
