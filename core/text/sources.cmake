# The writers of the line files (text and PDF), compiled into velmora_core.
target_sources(velmora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TextFiles.cpp ${CMAKE_CURRENT_LIST_DIR}/TextFiles.h
  ${CMAKE_CURRENT_LIST_DIR}/PdfLineWriter.cpp
)
# The PDF form goes through the same libharu writer as the reports.
target_link_libraries(velmora_core PUBLIC velmora_pdf)
